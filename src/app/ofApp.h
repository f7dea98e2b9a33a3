// ofApp: the editor application, the object behind the main window.
//
// This class grows with the editor: it will own the mapping model, the
// source list, the media pool, the panes and canvases, and the list of
// output windows it has opened. For now it declares only what the output
// windows (videoApp) call back into:
//
//   removeOutputWindow(window)  from videoApp::exit, when the user closed
//                               that output window
//   onKeyPressed(args)          from every output window's key listener, so
//                               that a key pressed in an output window acts
//                               as if pressed in the editor
//
// Both run on the main thread, inside the main loop's event delivery, with
// the output window concerned as the current window.
#pragma once

#include <memory>

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofCoreEvents.h"

class ofApp : public ofBaseApp {
public:
    // Takes every entry that is this window (compared by address) off the
    // list of output windows; the others keep their order. A window that is
    // not on the list changes nothing.
    void removeOutputWindow(std::shared_ptr<ofAppBaseWindow> window);

    // The editor's key handler (shortcuts and the rest of its key commands).
    void onKeyPressed(ofKeyEventArgs& args);
};
