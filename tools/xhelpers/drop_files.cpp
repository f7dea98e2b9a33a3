// Drops files on a window as a file manager does: this program is the XDND
// source, offering the files as text/uri-list (absolute paths, every byte
// outside the URI's unreserved characters percent-encoded, so spaces,
// quotes, newlines and non-ASCII names arrive unchanged). The drop point is
// the window's centre, or (X, Y) in the window with --at.
//
//   zb-drop-files [--at X Y] WINDOW_ID FILE...
//   zb-drop-files [--at X Y] --name TITLE FILE...
//
// Status: 0 the window took the files, 1 no such window, it takes no drops,
// refused them or did not answer within 90 s (a window drawn by a software
// renderer on a busy machine can take many seconds), 2 usage or no X server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "XWindows.h"

namespace {

constexpr long kOurVersion = 5;
const char* prog = "zb-drop-files";

std::string fileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string abs = std::filesystem::absolute(path).string();
    std::string out = "file://";
    for (unsigned char c : abs) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: %s [--at X Y] WINDOW_ID | --name TITLE  FILE...\n", prog);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    bool at = false;
    int atX = 0, atY = 0;
    if (i < args.size() && args[i] == "--at") {
        if (i + 2 >= args.size()) return usage();
        char* end1 = nullptr;
        char* end2 = nullptr;
        atX = static_cast<int>(std::strtol(args[i + 1].c_str(), &end1, 10));
        atY = static_cast<int>(std::strtol(args[i + 2].c_str(), &end2, 10));
        if (*end1 || *end2 || args[i + 1].empty() || args[i + 2].empty()) return usage();
        at = true;
        i += 3;
    }
    bool byName = false;
    if (i < args.size() && args[i] == "--name") {
        byName = true;
        ++i;
    }
    if (i + 1 >= args.size()) return usage();
    const std::string which = args[i++];
    Window parsed = 0;
    if (!byName && !xhelpers::parseWindowId(which, parsed)) {
        std::fprintf(stderr, "%s: \"%s\" is not a window id\n", prog, which.c_str());
        return 2;
    }
    std::string uris;
    for (; i < args.size(); ++i) uris += fileUri(args[i]) + "\r\n";

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: cannot open the X display\n", prog);
        return 2;
    }
    xhelpers::catchXErrors();
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", prog, why.c_str());
        XCloseDisplay(d);
        return 1;
    };
    std::vector<Window> found = xhelpers::findWindows(d, which, byName);
    if (found.empty()) return fail("no window " + std::string(byName ? "titled " : "") + which);

    const Atom enter = XInternAtom(d, "XdndEnter", False);
    const Atom position = XInternAtom(d, "XdndPosition", False);
    const Atom status = XInternAtom(d, "XdndStatus", False);
    const Atom leave = XInternAtom(d, "XdndLeave", False);
    const Atom drop = XInternAtom(d, "XdndDrop", False);
    const Atom finished = XInternAtom(d, "XdndFinished", False);
    const Atom selection = XInternAtom(d, "XdndSelection", False);
    const Atom copy = XInternAtom(d, "XdndActionCopy", False);
    const Atom uriList = XInternAtom(d, "text/uri-list", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);

    Window target = 0;
    const long theirVersion = xhelpers::xdndVersion(d, found.front(), target);
    if (theirVersion < 1) return fail("the window takes no dropped files (no XdndAware)");
    const long version = std::min(theirVersion, kOurVersion);

    Window root = DefaultRootWindow(d);
    Window source = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, selection, source, CurrentTime);
    if (XGetSelectionOwner(d, selection) != source) return fail("cannot own the drag selection");

    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, target, &attrs) || xhelpers::takeXError(d)) return fail("the window went away");
    if (!at) {
        atX = attrs.width / 2;
        atY = attrs.height / 2;
    }
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(d, target, root, atX, atY, &rootX, &rootY, &child);

    xhelpers::sendClient(d, target, enter, static_cast<long>(source), version << 24, static_cast<long>(uriList),
                         0, 0);
    xhelpers::sendClient(d, target, position, static_cast<long>(source), 0,
                         (static_cast<long>(rootX) << 16) | (rootY & 0xFFFF), CurrentTime,
                         static_cast<long>(copy));

    // Answer the window until it says it is done, or give up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool dropped = false;
    int result = -1;
    while (result < 0) {
        while (result < 0 && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == SelectionRequest) {
                XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = r.property ? r.property : r.target;
                if (r.target == uriList) {
                    XChangeProperty(d, r.requestor, reply.xselection.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                } else if (r.target == targets) {
                    const Atom offered[] = {targets, uriList};
                    XChangeProperty(d, r.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered), 2);
                } else {
                    reply.xselection.property = None;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
                if (e.xclient.data.l[1] & 1) {
                    xhelpers::sendClient(d, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
                    dropped = true;
                } else {
                    xhelpers::sendClient(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
                    return fail("the window refused the files");
                }
            } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
                // The protocol puts "accepted" in bit 0, but GLFW 3.3 sends the
                // byte count of the list it read there (0 when it read none),
                // so an even-length list would look refused: any non-zero
                // value is taken as accepted.
                result = (version < 5 || e.xclient.data.l[1] != 0) ? 0 : 1;
            }
        }
        if (result >= 0) break;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            if (!dropped) xhelpers::sendClient(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
            return fail(dropped ? "the window did not finish the drop" : "the window did not answer");
        }
        const int fd = ConnectionNumber(d);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 50000};
        select(fd + 1, &set, nullptr, nullptr, &tv);
    }
    XDestroyWindow(d, source);
    XCloseDisplay(d);
    if (result != 0) std::fprintf(stderr, "%s: the window did not take the files\n", prog);
    return result;
}
