// ofWindowSettings: what a window is created with.
//
// Provides:
//   ofWindowMode: OF_WINDOW, OF_FULLSCREEN
//   ofWindowSettings: title, windowMode, setSize/getWidth/getHeight/isSizeSet,
//     setPosition/getPosition/isPositionSet
//   ofGLWindowSettings: glVersionMajor, glVersionMinor, setGLVersion
//   ofGLFWWindowSettings: numSamples, doubleBuffering, red/green/blue/alpha/
//     depth/stencilBits, stereo, visible, iconified, decorated, resizable,
//     monitor, multiMonitorFullScreen, shareContextWith
// Leaves out: OF_GAME_MODE, transparent framebuffers, GLES versions.
//
// Defaults follow openFrameworks except the GL version: 3.2, the only one the
// renderer draws with (lower versions are raised to 3.2 at creation).
// Full screen covers the chosen monitor with an undecorated window in that
// monitor's current video mode; the mode itself is never changed.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

class ofAppBaseWindow;

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1 };

class ofWindowSettings {
public:
    virtual ~ofWindowSettings() = default;

    std::string title;
    ofWindowMode windowMode = OF_WINDOW;

    // Size of the drawing area in screen pixels, ignored in full screen.
    void setSize(int w, int h) {
        width_ = w;
        height_ = h;
        sizeSet_ = true;
    }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool isSizeSet() const { return sizeSet_; }

    // Desktop position of the window's top-left corner. Unset, the window
    // system places the window.
    void setPosition(const glm::vec2& position) {
        position_ = position;
        positionSet_ = true;
    }
    const glm::vec2& getPosition() const { return position_; }
    bool isPositionSet() const { return positionSet_; }

private:
    int width_ = 1024;
    int height_ = 768;
    bool sizeSet_ = false;
    glm::vec2 position_{0, 0};
    bool positionSet_ = false;
};

class ofGLWindowSettings : public ofWindowSettings {
public:
    int glVersionMajor = 3;
    int glVersionMinor = 2;
    void setGLVersion(int major, int minor) {
        glVersionMajor = major;
        glVersionMinor = minor;
    }
};

class ofGLFWWindowSettings : public ofGLWindowSettings {
public:
    int numSamples = 4;  // multisampling; a window that cannot have it is made without
    bool doubleBuffering = true;
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 0;
    bool stereo = false;
    bool visible = true;
    bool iconified = false;
    bool decorated = true;
    bool resizable = true;
    int monitor = 0;  // index in GLFW's monitor list; out of range: the first
    bool multiMonitorFullScreen = false;  // not supported: logs a warning
    // The new window shares textures, buffers and shaders with this one.
    std::shared_ptr<ofAppBaseWindow> shareContextWith;
};
