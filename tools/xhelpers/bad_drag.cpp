// A drag source that misbehaves, to check that a window survives it: its
// answers to the source then fail with BadWindow, since the source window
// is gone (or never was) when they reach the X server.
//
//   zb-bad-drag MODE WINDOW_ID
//
//   gone        XdndEnter and XdndPosition from a source destroyed before
//   drop-gone   XdndEnter, XdndPosition and XdndDrop at once, then the source
//               destroyed
//   never       XdndEnter and XdndPosition from an id no window ever had
//   list-gone   XdndEnter announcing more than three types (so the list is
//               read from the source's XdndTypeList), then the source destroyed
//
// Prints the source's window id ("0x..."), the resource that the window's
// failed requests name. Status: 0 sent, 1 no such window or it takes no
// drops, 2 usage or no X server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "XWindows.h"

namespace {

const char* prog = "zb-bad-drag";

int usage() {
    std::fprintf(stderr, "usage: %s gone|drop-gone|never|list-gone WINDOW_ID\n", prog);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string mode = argv[1];
    if (mode != "gone" && mode != "drop-gone" && mode != "never" && mode != "list-gone") return usage();
    Window window = 0;
    if (!xhelpers::parseWindowId(argv[2], window)) {
        std::fprintf(stderr, "%s: \"%s\" is not a window id\n", prog, argv[2]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: cannot open the X display\n", prog);
        return 2;
    }
    xhelpers::catchXErrors();
    Window target = 0;
    const bool found = !xhelpers::findWindows(d, argv[2], false).empty();
    const long theirVersion = found ? xhelpers::xdndVersion(d, window, target) : 0;
    if (theirVersion < 1) {
        std::fprintf(stderr, "%s: no window %s that takes drops\n", prog, argv[2]);
        XCloseDisplay(d);
        return 1;
    }
    const long version = std::min(theirVersion, 5L);
    const Atom enter = XInternAtom(d, "XdndEnter", False);
    const Atom position = XInternAtom(d, "XdndPosition", False);
    const Atom drop = XInternAtom(d, "XdndDrop", False);
    const Atom copy = XInternAtom(d, "XdndActionCopy", False);
    const Atom uriList = XInternAtom(d, "text/uri-list", False);

    XWindowAttributes attrs;
    XGetWindowAttributes(d, target, &attrs);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(d, target, DefaultRootWindow(d), attrs.width / 2, attrs.height / 2, &rootX, &rootY,
                          &child);
    const long where = (static_cast<long>(rootX) << 16) | (rootY & 0xFFFF);

    // "never": an id from this connection's range that no request used.
    const Window source =
        mode == "never" ? XAllocID(d) : XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    auto destroy = [&] {
        XDestroyWindow(d, source);
        XSync(d, False);
    };
    const long src = static_cast<long>(source);
    auto enterAndPosition = [&] {
        xhelpers::sendClient(d, target, enter, src, version << 24, static_cast<long>(uriList), 0, 0);
        xhelpers::sendClient(d, target, position, src, 0, where, CurrentTime, static_cast<long>(copy));
    };
    if (mode == "gone") {
        destroy();
        enterAndPosition();
    } else if (mode == "drop-gone") {
        XSetSelectionOwner(d, XInternAtom(d, "XdndSelection", False), source, CurrentTime);
        enterAndPosition();
        xhelpers::sendClient(d, target, drop, src, 0, CurrentTime, 0, 0);
        destroy();
    } else if (mode == "never") {
        enterAndPosition();
    } else {
        const Atom types[] = {XInternAtom(d, "text/plain", False), XInternAtom(d, "UTF8_STRING", False),
                              XInternAtom(d, "STRING", False), uriList};
        XChangeProperty(d, source, XInternAtom(d, "XdndTypeList", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types), 4);
        xhelpers::sendClient(d, target, enter, src, (version << 24) | 1, static_cast<long>(types[0]),
                             static_cast<long>(types[1]), static_cast<long>(types[2]));
        destroy();
    }
    std::printf("0x%lx\n", static_cast<unsigned long>(source));
    XCloseDisplay(d);
    return 0;
}
