// Which output windows the Output commands open, and how.
//
// One window per display whose monitor index is one of the connected
// monitors (0 .. count - 1): full screen and undecorated on that monitor, or
// on the desktop as a decorated window of half the display's size on the
// first monitor. Displays on other monitors get the warning
// "monitor index <i> is out of range" and no window. A window that cannot be
// made (no matching visual, a display of size 0) is skipped with a warning
// naming the display; the others still open.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "mapping/MpDisplay.h"
#include "ofWindowSettings.h"

// The frame buffer every editor window asks for, the main window and the
// output windows alike: OpenGL 3.2, 4 samples, double-buffered, RGBA 8 bits
// each, depth 24, no stencil, no stereo; visible, not iconified, resizable,
// no multi-monitor full screen. Mode, size, monitor and decoration are the
// caller's.
ofGLFWWindowSettings editorWindowFormat();

ofGLFWWindowSettings outputWindowSettings(const MpDisplay& display, bool fullScreen);

// Opens the windows in display order through `open`, which makes one window
// for the display with the settings and returns whether it could. Gives the
// number opened.
int openOutputWindowsFor(const std::vector<std::shared_ptr<MpDisplay>>& displays, int monitorCount, bool fullScreen,
                         const std::function<bool(MpDisplay&, const ofGLFWWindowSettings&)>& open);
