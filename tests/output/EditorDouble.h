// Stands in for the editor (ofApp) in the output-window tests: the two calls
// that videoApp makes into it, recorded per editor object.
#pragma once

#include <memory>
#include <vector>

#include "output/videoApp.h"

class EditorDouble : public OutputWindowOwner {
public:
    void removeOutputWindow(std::shared_ptr<ofAppBaseWindow> window) override;
    void onKeyPressed(ofKeyEventArgs& args) override;
};

namespace editorDouble {

// The editor's list of output windows. The tests append to it as the
// editor's output-window command does; removeOutputWindow takes from it.
std::vector<std::shared_ptr<ofAppBaseWindow>>& outputWindows(const EditorDouble& editor);

struct Key {
    int key;
    std::shared_ptr<ofAppBaseWindow> current;  // the window current at the call
};
// Every key handed to onKeyPressed, in order.
std::vector<Key>& keys(const EditorDouble& editor);

void reset();

}  // namespace editorDouble
