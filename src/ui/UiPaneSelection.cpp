/*
 * Helpers for the display and shape panes that need no widgets: one picks labels by trying
 * numbered candidates against a caller's predicate, and one rewrites a vector of toggle states in
 * place, finding positions through indexOfName.
 */
#include "ui/UiPaneSelection.h"

#include <algorithm>
#include <cassert>

namespace {
constexpr int kLastNumber = 9998;
}

std::string makeUniqueLabel(const std::string& prefix, const std::function<bool(const std::string&)>& isTaken) {
    for (int n = 1; n <= kLastNumber; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (!isTaken(candidate)) return candidate;
    }
    return prefix;
}

int indexOfName(const std::vector<std::string>& names, const std::string& id) {
    auto it = std::find(names.begin(), names.end(), id);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

void applyShapeSelection(std::vector<bool>& checked, const std::vector<std::string>& names, const std::string& id,
                         const std::string& lastClicked, UiSelectKeys keys) {
    assert(checked.size() == names.size());
    if (keys.control) return;
    if (keys.shift) {
        const int a = indexOfName(names, id);
        const int b = indexOfName(names, lastClicked);
        // With id at 3 and lastClicked at 1, toggles 1 to 3 are checked; when neither name is
        // listed, both are -1 and the loop runs from 0 to -1, checking nothing.
        for (int i = std::max(0, std::min(a, b)); i <= std::max(a, b); ++i) checked[i] = true;
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) checked[i] = names[i] == id;
}
