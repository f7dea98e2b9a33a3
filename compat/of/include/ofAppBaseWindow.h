// ofAppBaseWindow: what the main loop and the program know of a window.
//
// Provides:
//   events(), renderer(), makeCurrent(), update(), draw(), swapBuffers()
//   getWindowShouldClose(), setWindowShouldClose(), close(), isClosed()
//   getWidth(), getHeight(), getWindowSize(), getWindowPosition(), getScreenSize()
//   setWindowTitle(), setWindowPosition(), setWindowShape(), getWindowMode()
//   setVerticalSync(), getWindowContext()
// Leaves out: run-time full-screen toggling, cursor and clipboard control,
//   window-loop (blocking) windows, native handles other than the GLFW one.
//
// The only implementation is ofAppGLFWWindow; see there for creation,
// failure and input delivery, and ofMainLoop.h for who calls what.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "ofCoreEvents.h"
#include "ofWindowSettings.h"

class ofGLProgrammableRenderer;

class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() = default;

    virtual ofCoreEvents& events() = 0;
    virtual std::shared_ptr<ofGLProgrammableRenderer>& renderer() = 0;

    // Makes the window's GL context current (prefer ofMainLoop::setCurrentWindow,
    // which also makes it ofGetCurrentWindow()).
    virtual void makeCurrent() = 0;
    // One frame: notifies update; draw sets up the screen, clears it if the
    // background is automatic, notifies draw and swaps the buffers.
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void swapBuffers() = 0;

    // The close flag: the main loop closes and drops a flagged window at its
    // next pass, without notifying exit.
    virtual bool getWindowShouldClose() = 0;
    virtual void setWindowShouldClose() = 0;
    // Destroys the window and its context now. Afterwards the object is inert:
    // sizes are 0 and setters do nothing.
    virtual void close() = 0;
    virtual bool isClosed() const = 0;

    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual glm::vec2 getWindowSize() { return {static_cast<float>(getWidth()), static_cast<float>(getHeight())}; }
    virtual glm::vec2 getWindowPosition() = 0;
    // Size of the monitor the window was placed on.
    virtual glm::vec2 getScreenSize() = 0;
    virtual ofWindowMode getWindowMode() = 0;

    virtual void setWindowTitle(const std::string& title) = 0;
    virtual void setWindowPosition(int x, int y) = 0;
    virtual void setWindowShape(int w, int h) = 0;
    virtual void setVerticalSync(bool enabled) = 0;

    // The GLFWwindow*, for code that calls GLFW itself (window icons).
    virtual void* getWindowContext() = 0;
};
