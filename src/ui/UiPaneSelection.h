// The list logic of the display and shape panes, apart from their widgets:
// numbered labels for new objects and the shape list's click rules.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The first of prefix1 ... prefix9998 (decimal, no separator, no leading
// zeros) for which `isTaken` is false; the bare prefix, taken or not, when
// every one of them is. Labels are compared by `isTaken` alone, so the caller
// decides what "taken" means (exact, case-sensitive label equality in the
// panes).
std::string makeUniqueLabel(const std::string& prefix, const std::function<bool(const std::string&)>& isTaken);

// The modifiers of a shape-list selection: Ctrl (Control or Super) and Shift.
struct UiSelectKeys {
    bool control = false;
    bool shift = false;
};

// The shape list's selection rule. `names` are the toggles' names (shape
// ids) in list order and `checked` their states as they are now, which the
// widget kit has already flipped for a click in the list.
//   Ctrl: nothing changes (the kit's flip is the whole edit).
//   Shift: the toggles from `id` to `lastClicked` (a name not in the list
//     counts as position -1, so the range starts at the first toggle) are
//     checked; the others keep their state.
//   neither: exactly the toggles named `id` are checked.
// `checked` must be as long as `names`.
void applyShapeSelection(std::vector<bool>& checked, const std::vector<std::string>& names, const std::string& id,
                         const std::string& lastClicked, UiSelectKeys keys);

// The position of the first name equal to id; -1 when there is none.
int indexOfName(const std::vector<std::string>& names, const std::string& id);
