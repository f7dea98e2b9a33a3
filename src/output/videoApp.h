// videoApp: the application of one output window, the window that shows
// what one projector (an MpDisplay) projects.
//
// Each frame it clears the window to black and draws every shape of the
// model through MpMediaPool::drawShape, shifted by minus its display's
// position and scaled by `scale`, so canvas point (cx, cy) lands at
// ((cx - display.x) * scale, (cy - display.y) * scale). Every output window
// is a view of the one canvas: shapes are not assigned to displays, and a
// shape outside the display simply falls outside the window.
//
// Ownership: the editor's output-window command creates one videoApp per
// display, sets the fields below, calls setMapping, and hands window and app
// to the main loop (ofRunApp), which owns both from then on. The app owns
// nothing it points to; the editor keeps the model, the media pool and
// itself alive for as long as any output window runs.
//
// Closing: when the user closes the window (close button, window manager)
// the main loop calls exit(), which takes the window off the editor's list
// and notifies outputWindowClosed. When the editor closes its windows itself
// it only sets their close flag; the main loop then drops them without
// exit(), so neither happens.
//
// Main thread only. The window shares the main window's OpenGL objects, so
// the media pool's textures and shaders are valid in it.
#pragma once

#include <memory>
#include <string>

#include "ofBaseApp.h"
#include "ofCoreEvents.h"
#include "ofEvents.h"

class MpMapping;
class MpMediaPool;
class ofAppBaseWindow;

// What an output window calls back into: the editor (ofApp) that opened it.
// Both calls come on the main thread with this output window current.
class OutputWindowOwner {
public:
    virtual ~OutputWindowOwner() = default;
    // The user closed this window: take it off the list of output windows.
    virtual void removeOutputWindow(std::shared_ptr<ofAppBaseWindow> window) = 0;
    // A key pressed in the output window, to act as if pressed in the editor.
    virtual void onKeyPressed(ofKeyEventArgs& args) = 0;
};

// Notified (by videoApp::exit only) when the user has closed an output
// window. The editor listens to reset its own window's state.
extern ofEvent<void> outputWindowClosed;

class videoApp : public ofBaseApp {
public:
    ~videoApp() override;

    // Sets the global log level to verbose (from the first output window on,
    // the whole program logs at that level) and starts forwarding this
    // window's key presses to the editor.
    void setup() override;
    // Black, then every shape of the model as described above. Black only
    // while no mapping is set or the display no longer exists.
    void draw() override;
    // The user closed the window: log "exit video app", take the window off
    // the owner's list, notify outputWindowClosed.
    void exit() override;

    void setMapping(MpMapping* mapping);

    // Listener of this window's key-pressed event, after the app's own
    // handlers: hands the key to the owner's key handler.
    void onKeyPressed(ofKeyEventArgs& args);

    // Set by the opener before the window runs.
    OutputWindowOwner* owner = nullptr;  // the editor that opened the window; not owned
    float scale = 1.0f;      // 1.0 full screen, 0.5 on the desktop
    std::string displayId;   // the MpDisplay shown
    MpMapping* mapping = nullptr;      // set with setMapping; not owned
    MpMediaPool* mediaPool = nullptr;  // the program's one pool; not owned

private:
    // Goes with the app: the window object outlives its app when someone
    // else still holds it, and its events must not call a dead app.
    ofEventListener keyListener_;
};
