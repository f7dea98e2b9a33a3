/*
 * Keeps each editor double's output windows and keys in a static map keyed by the editor's
 * address, so the class needs no fields of its own; either accessor makes an empty record on first
 * use, and reset() drops them all.
 */
#include "EditorDouble.h"

#include <algorithm>
#include <map>

#include "ofAppRunner.h"

namespace editorDouble {
namespace {

struct Record {
    std::vector<std::shared_ptr<ofAppBaseWindow>> outputWindows;
    std::vector<Key> keys;
};
std::map<const EditorDouble*, Record>& records() {
    static std::map<const EditorDouble*, Record> r;
    return r;
}

}  // namespace

std::vector<std::shared_ptr<ofAppBaseWindow>>& outputWindows(const EditorDouble& editor) {
    return records()[&editor].outputWindows;
}
std::vector<Key>& keys(const EditorDouble& editor) { return records()[&editor].keys; }
void reset() { records().clear(); }

}  // namespace editorDouble

// Erases every entry equal to this pointer; a window not in the list leaves it unchanged.
void EditorDouble::removeOutputWindow(std::shared_ptr<ofAppBaseWindow> window) {
    auto& list = editorDouble::outputWindows(*this);
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

void EditorDouble::onKeyPressed(ofKeyEventArgs& args) {
    editorDouble::keys(*this).push_back({args.key, ofGetCurrentWindow()});
}
