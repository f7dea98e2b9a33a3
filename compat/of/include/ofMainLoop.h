// ofMainLoop: runs every window with its application on the main thread.
//
// Provides:
//   createWindow(settings), addWindow(window), run(window, app)
//   loop() until no window is left, loopOnce(), pollEvents()
//   getCurrentWindow(), setCurrentWindow(window), getCurrentApp(), getWindows()
//   setEscapeQuitsLoop(bool), requestClose(window)
//   ofGetMainLoop()
// Leaves out: a loop that ends by itself on a status (ofExit), frame-rate
//   limiting, window-loop windows, the exit event of the loop.
//
// One pass (loopOnce), over the windows in the order they were created: a
// window whose close flag is set is dropped (its app's subscriptions, then its
// app, then the window itself, which is closed) WITHOUT notifying exit;
// every other window is made current, updated and drawn. Then the drawn
// windows swap their buffers one after the other, each with its context
// current, so that several windows that ask for vertical sync keep the
// display's rate together (see SwapPacer.h in the sources). Then
// pollEvents: GLFW's events are polled and the queued input is delivered
// (see ofAppGLFWWindow.h). Windows and apps made during a pass join at the
// next one.
//
// Closing: a close request of the user makes its window current and
// notifies closeRequested on it; unless a listener keeps the window open,
// exit follows (once, even if the user asks twice) and its close flag is
// set, so the next pass drops it. Escape does the same for every window
// while setEscapeQuitsLoop is on (the default; ofSetEscapeQuitsApp).
//
// Ownership: the loop holds a shared reference to each window and its app
// until it drops them; others may hold more (the window object outlives its
// closing as an inert object).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ofEvent.h"
#include "ofWindowSettings.h"

class ofAppBaseWindow;
class ofBaseApp;
namespace ofgl {
class SwapPacer;
}

class ofMainLoop {
public:
    ofMainLoop();
    ~ofMainLoop();
    ofMainLoop(const ofMainLoop&) = delete;
    ofMainLoop& operator=(const ofMainLoop&) = delete;

    // Creates a GLFW window, adds it and makes it current; null on failure
    // (the previously current window stays current).
    std::shared_ptr<ofAppBaseWindow> createWindow(const ofGLFWWindowSettings& settings);
    void addWindow(const std::shared_ptr<ofAppBaseWindow>& window);
    // Gives the app to the window (adding the window if needed), subscribes
    // it to the window's events, makes the window current and notifies setup,
    // so the app's setup has run when this returns. The window stays current.
    void run(const std::shared_ptr<ofAppBaseWindow>& window, std::shared_ptr<ofBaseApp> app);

    int loop();  // returns 0 once no window is left
    void loopOnce();
    void pollEvents();

    std::shared_ptr<ofAppBaseWindow> getCurrentWindow() const;
    void setCurrentWindow(const std::shared_ptr<ofAppBaseWindow>& window);
    void setCurrentWindow(ofAppBaseWindow* window);  // one of the loop's windows
    std::shared_ptr<ofBaseApp> getCurrentApp() const;
    std::vector<std::shared_ptr<ofAppBaseWindow>> getWindows() const;
    std::uint64_t getFrameNum() const { return frameNum_; }  // passes so far

    void setEscapeQuitsLoop(bool quits) { escapeQuits_ = quits; }
    // Closes as a user's close request does once nobody kept the window
    // open: current, exit notified, close flag set. closeRequested is not
    // asked. Nothing happens for a window already flagged.
    void requestClose(const std::shared_ptr<ofAppBaseWindow>& window);

private:
    struct Entry {
        std::shared_ptr<ofAppBaseWindow> window;
        std::shared_ptr<ofBaseApp> app;
        ofEventListeners listeners;
    };
    Entry* find(const ofAppBaseWindow* window);
    void drop(const ofAppBaseWindow* window);
    void deliverQueuedEvents();
    // The user's close request: closeRequested, then requestClose unless a
    // listener kept the window.
    void closeAsked(const std::shared_ptr<ofAppBaseWindow>& window);
    void swapDrawnWindows(const std::vector<std::shared_ptr<ofAppBaseWindow>>& drawn);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::weak_ptr<ofAppBaseWindow> current_;
    std::unique_ptr<ofgl::SwapPacer> pacer_;
    bool escapeQuits_ = true;
    std::uint64_t frameNum_ = 0;
};

std::shared_ptr<ofMainLoop> ofGetMainLoop();
