// What the X helper programs share: finding a window by id or title.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace xhelpers {

// The window named on the command line: an id ("0x1c00007" or decimal)
// with byName false, else every window whose title (_NET_WM_NAME, else
// WM_NAME) is exactly `text`, in stacking order. Empty if none.
std::vector<Window> findWindows(Display* d, const std::string& text, bool byName);

// The window's title as UTF-8; empty when it has none.
std::string windowTitle(Display* d, Window w);

// Makes X errors (a window that went away meanwhile, a wrong id) set a
// flag instead of ending the program; takeXError returns and clears it.
void catchXErrors();
bool takeXError(Display* d);

// The XDND version the window (or, under a window manager's frame, the
// first of its descendants) announces, and in `target` the window that
// announces it; 0 if it takes no drops.
long xdndVersion(Display* d, Window w, Window& target);

// Sends a 32-bit client message to `to` (the XDND messages) and flushes.
void sendClient(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4);

// Parses a window id; false if the text is not one.
bool parseWindowId(const std::string& text, Window& out);

}  // namespace xhelpers
