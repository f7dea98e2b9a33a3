// Asks a window to close as a window manager does when the user clicks its
// close button: a WM_DELETE_WINDOW client message (WM_PROTOCOLS). Sends to
// every window of the title with --name.
//
//   zb-close-window WINDOW_ID
//   zb-close-window --name TITLE
//
// Status: 0 sent, 1 no such window or it takes no close requests, 2 usage
// or no X server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "XWindows.h"

namespace {

bool takesDeleteWindow(Display* d, Window w, Atom deleteWindow) {
    Atom* protocols = nullptr;
    int n = 0;
    bool found = false;
    if (XGetWMProtocols(d, w, &protocols, &n)) {
        for (int i = 0; i < n; ++i) found = found || protocols[i] == deleteWindow;
        XFree(protocols);
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const bool byName = argc == 3 && std::strcmp(argv[1], "--name") == 0;
    if (!(argc == 2 && argv[1][0] != '-') && !byName) {
        std::fprintf(stderr, "usage: %s WINDOW_ID | --name TITLE\n", argv[0]);
        return 2;
    }
    const std::string which = argv[argc - 1];
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 2;
    }
    xhelpers::catchXErrors();
    Window dummy = 0;
    if (!byName && !xhelpers::parseWindowId(which, dummy)) {
        std::fprintf(stderr, "%s: \"%s\" is not a window id\n", argv[0], which.c_str());
        XCloseDisplay(d);
        return 2;
    }
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    int sent = 0;
    for (Window w : xhelpers::findWindows(d, which, byName)) {
        if (!takesDeleteWindow(d, w, deleteWindow)) {
            std::fprintf(stderr, "%s: window 0x%lx takes no close requests\n", argv[0], w);
            continue;
        }
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(deleteWindow);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        if (!xhelpers::takeXError(d)) ++sent;
    }
    if (sent == 0) std::fprintf(stderr, "%s: no window %s%s to close\n", argv[0], byName ? "titled " : "", which.c_str());
    XCloseDisplay(d);
    return sent > 0 ? 0 : 1;
}
