/*
 * Builds the window settings for the editor's windows and opens one output window per display
 * through a caller-given opener. openOutputWindowsFor checks each display's monitor index against
 * the monitor count, asks outputWindowSettings for full-screen or desktop settings built on
 * editorWindowFormat, and counts the windows the opener reports as made.
 */
#include "app/OutputWindows.h"

#include "ofLog.h"

ofGLFWWindowSettings editorWindowFormat() {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.numSamples = 4;
    settings.doubleBuffering = true;
    settings.redBits = settings.greenBits = settings.blueBits = settings.alphaBits = 8;
    settings.depthBits = 24;
    settings.stencilBits = 0;
    settings.stereo = false;
    settings.visible = true;
    settings.iconified = false;
    settings.resizable = true;
    settings.multiMonitorFullScreen = false;
    return settings;
}

ofGLFWWindowSettings outputWindowSettings(const MpDisplay& display, bool fullScreen) {
    ofGLFWWindowSettings settings = editorWindowFormat();
    if (fullScreen) {
        settings.windowMode = OF_FULLSCREEN;
        settings.monitor = display.index;
        settings.decorated = false;
    } else {
        settings.windowMode = OF_WINDOW;
        // Half the display's size, truncated: a 1920 × 1080 display gives a 960 × 540 window.
        settings.setSize(static_cast<int>(display.width * 0.5), static_cast<int>(display.height * 0.5));
        settings.monitor = 0;
        settings.decorated = true;
    }
    return settings;
}

int openOutputWindowsFor(const std::vector<std::shared_ptr<MpDisplay>>& displays, int monitorCount, bool fullScreen,
                         const std::function<bool(MpDisplay&, const ofGLFWWindowSettings&)>& open) {
    int opened = 0;
    for (const auto& display : displays) {
        // An index of -1, or 2 with two monitors, is skipped before the opener is called.
        if (display->index < 0 || display->index >= monitorCount) {
            ofLogWarning() << "monitor index " << display->index << " is out of range";
            continue;
        }
        // A failed window is only logged; later displays still get theirs.
        if (open(*display, outputWindowSettings(*display, fullScreen))) {
            ++opened;
        } else {
            ofLogWarning() << "no output window for display \"" << display->label << "\": the window could not be created";
        }
    }
    return opened;
}
