// ofAppGLFWWindow: a window with an OpenGL 3.2 core context, on GLFW.
//
// Provides:
//   setup(ofGLFWWindowSettings) -> bool, everything of ofAppBaseWindow,
//   getGLFWWindow(), and (static) the input queue the main loop delivers
// Leaves out: GLFW full-screen mode (monitor-owning windows), multi-monitor
//   full screen, cursor modes, joysticks, char and touch events.
//
// Creation (normally through ofCreateWindow): the window is created hidden,
// placed, then shown if `visible`. In full screen it is undecorated and
// covers its monitor in the monitor's current video mode; the mode is never
// changed. shareContextWith makes the new context share textures, buffers,
// renderbuffers and shaders with that window's; framebuffer and vertex-array
// objects stay per context (the renderer and ofFbo make their own).
//
// Failure: setup returns false after one warning that names the window and
// the reason (GLFW's message) and leaves nothing behind. A size of 0, no GL
// 3.2 core context and no usable pixel format all end there; a window that
// asked for multisampling and cannot be created is first tried once more
// without it (with a warning). ofCreateWindow then returns null: callers
// check, and skip the window.
//
// Input: GLFW forbids creating or destroying windows inside its callbacks,
// yet handlers of key events open windows and dialogs. So the callbacks only
// queue what happened; after glfwPollEvents returns, the main loop delivers
// the queue in arrival order, each event with its own window made current.
// A close request of the user (close button, window manager) arrives the same
// way: the main loop notifies exit on that window, then sets its close flag.
// The GLFW callbacks are installed once, at creation, and never replaced:
// a binding that chains them later (compat/ofxImGui) stays in the chain.
//
// Modal dialogs of other programs (the file dialogs and the message box of
// src/platform, which wait for zenity on the main thread) leave the input
// that reached these windows meanwhile waiting in the window system. Their
// caller calls discardInputMadeMeanwhile() once the dialog is gone: it polls
// once and throws away the key, character, mouse button, scroll and file-drop
// events, before any callback sees them (callbacks chained later, such as
// compat/ofxImGui's, included). Close requests, resizes, focus changes and
// pointer motion are kept, queued and delivered as usual. A key or button
// held from before the dialog still gets its release; one pressed meanwhile
// loses its release and repeats as well, also when they come later. (A drag
// and drop needs the window's answers, which it cannot give while it waits,
// so one begun over it meanwhile only ends after the dialog, like any other.)
//
// Vertical sync: every window asks for it unless setVerticalSync(false),
// and swaps with interval 1 while it does, so that the pictures do not
// tear. draw() swaps at its end; the main loop instead draws every window
// with drawWithoutSwap() and then swaps them back to back, deciding which
// swaps wait for the vertical blank (see SwapPacer.h in the sources).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofAppBaseWindow.h"
#include "ofCoreEvents.h"
#include "ofWindowSettings.h"

struct GLFWwindow;
struct GLFWmonitor;
class ofGLProgrammableRenderer;
namespace ofgl {
struct Context;
}

class ofAppGLFWWindow : public ofAppBaseWindow {
public:
    ofAppGLFWWindow();
    ~ofAppGLFWWindow() override;  // closes
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

    // Creates the window and leaves its context current. See above.
    bool setup(const ofGLFWWindowSettings& settings);

    ofCoreEvents& events() override { return events_; }
    std::shared_ptr<ofGLProgrammableRenderer>& renderer() override { return renderer_; }
    void makeCurrent() override;
    void update() override;
    void draw() override;
    void swapBuffers() override;
    // draw() up to the swap, for the main loop, which swaps later.
    void drawWithoutSwap();
    // Swaps with this swap interval (the window's context must be current);
    // returns how long the swap took, in seconds.
    double swapWithInterval(int interval);
    bool wantsVerticalSync() const { return verticalSync_; }
    // The interval last set on the window's context (the test server's
    // software driver takes it without keeping it, so it cannot be asked).
    int swapInterval() const { return swapInterval_; }
    // 1 / the refresh rate of the window's monitor (1/60 s when unknown).
    double refreshPeriod() const;

    bool getWindowShouldClose() override { return shouldClose_; }
    void setWindowShouldClose() override { shouldClose_ = true; }
    void close() override;
    bool isClosed() const override { return window_ == nullptr; }

    int getWidth() override;
    int getHeight() override;
    glm::vec2 getWindowPosition() override;
    glm::vec2 getScreenSize() override;
    ofWindowMode getWindowMode() override { return mode_; }

    void setWindowTitle(const std::string& title) override;
    void setWindowPosition(int x, int y) override;
    void setWindowShape(int w, int h) override;
    void setVerticalSync(bool enabled) override;

    void* getWindowContext() override { return window_; }
    GLFWwindow* getGLFWWindow() { return window_; }

    // One queued input event; see above.
    struct QueuedEvent {
        enum Kind { Key, Mouse, Resize, Drop, CloseRequest };
        ofAppGLFWWindow* window = nullptr;
        Kind kind = Key;
        ofKeyEventArgs key;
        ofMouseEventArgs mouse;
        ofResizeEventArgs resize;
        ofDragInfo drop;
        bool awaitsChar = false;  // a printable key whose character may follow
    };
    // Takes everything queued so far, oldest first. For the main loop.
    static std::vector<QueuedEvent> takeQueuedEvents();
    // Notifies the event on this window's events (not close requests).
    void deliver(QueuedEvent& event);
    // See above. Does nothing before GLFW is initialised.
    static void discardInputMadeMeanwhile();

private:
    static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void onChar(GLFWwindow* w, unsigned int codepoint);
    static void onCursorPos(GLFWwindow* w, double x, double y);
    static void onMouseButton(GLFWwindow* w, int button, int action, int mods);
    static void onScroll(GLFWwindow* w, double x, double y);
    static void onCursorEnter(GLFWwindow* w, int entered);
    static void onDrop(GLFWwindow* w, int count, const char** paths);
    static void onWindowSize(GLFWwindow* w, int width, int height);
    static void onClose(GLFWwindow* w);
    void queueMouse(ofMouseEventArgs::Type type, int button, int mods);
    // The callbacks put in place of every window's own while
    // discardInputMadeMeanwhile polls.
    static void discardKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void discardChar(GLFWwindow* w, unsigned int codepoint);
    static void discardMouseButton(GLFWwindow* w, int button, int action, int mods);
    static void discardScroll(GLFWwindow* w, double x, double y);
    static void discardDrop(GLFWwindow* w, int count, const char** paths);

    GLFWwindow* window_ = nullptr;
    ofgl::Context* context_ = nullptr;
    GLFWmonitor* monitor_ = nullptr;
    ofCoreEvents events_;
    std::shared_ptr<ofGLProgrammableRenderer> renderer_;
    ofWindowMode mode_ = OF_WINDOW;
    bool shouldClose_ = false;
    bool verticalSync_ = true;
    int swapInterval_ = 1;  // the interval set on the context now

    // Input state as the callbacks see it, ahead of delivery.
    std::map<int, int> keysDown_;  // GLFW key -> the key its press reported
    std::vector<int> buttonsDown_;  // in press order
    struct {
        double x = 0, y = 0;
    } cursor_;  // where the last motion event happened
    bool haveCursor_ = false;

    // Keys and buttons whose press discardInputMadeMeanwhile threw away:
    // their repeats and releases go too.
    std::set<int> discardedKeys_;  // GLFW keys
    std::set<int> discardedButtons_;  // GLFW buttons
};
