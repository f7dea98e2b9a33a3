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
std::map<const ofApp*, Record>& records() {
    static std::map<const ofApp*, Record> r;
    return r;
}

}  // namespace

std::vector<std::shared_ptr<ofAppBaseWindow>>& outputWindows(const ofApp& editor) {
    return records()[&editor].outputWindows;
}
std::vector<Key>& keys(const ofApp& editor) { return records()[&editor].keys; }
void reset() { records().clear(); }

}  // namespace editorDouble

void ofApp::removeOutputWindow(std::shared_ptr<ofAppBaseWindow> window) {
    auto& list = editorDouble::outputWindows(*this);
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

void ofApp::onKeyPressed(ofKeyEventArgs& args) {
    editorDouble::keys(*this).push_back({args.key, ofGetCurrentWindow()});
}
