/*
 * X window lookup and XDND helpers over Xlib. catchXErrors installs a handler that only sets a
 * file-level flag. takeXError syncs, so errors from requests already sent reach that handler, then
 * reads and clears the flag. Callers therefore install the handler first and check after their
 * requests. findWindows either validates a parsed id or walks the whole tree through collect,
 * comparing windowTitle. xdndVersion searches breadth-first for an XdndAware property.
 */
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <deque>
#include <cstdlib>

namespace xhelpers {
namespace {

// Set only by onXError and cleared only by takeXError.
bool xError = false;

int onXError(Display*, XErrorEvent*) {
    xError = true;
    return 0;
}

// Visits w before its children, depth-first, in the order XQueryTree lists them. The root itself
// is matched too.
void collect(Display* d, Window w, const std::string& title, std::vector<Window>& out) {
    if (windowTitle(d, w) == title) out.push_back(w);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) collect(d, children[i], title, out);
    if (children) XFree(children);
}

}  // namespace

void catchXErrors() { XSetErrorHandler(onXError); }

bool takeXError(Display* d) {
    // Without the sync, an error for a request still queued would arrive after the flag was read.
    XSync(d, False);
    bool had = xError;
    xError = false;
    return had;
}

long xdndVersion(Display* d, Window w, Window& target) {
    const Atom aware = XInternAtom(d, "XdndAware", False);
    // Breadth-first, so the shallowest window that announces XdndAware wins over deeper ones.
    std::deque<Window> todo{w};
    while (!todo.empty()) {
        Window cur = todo.front();
        todo.pop_front();
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, cur, aware, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
            type == XA_ATOM && format == 32 && n == 1 && data) {
            // Xlib hands back format-32 data as an array of longs, so one atom is read as an
            // unsigned long.
            long version = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
            target = cur;
            return version;
        }
        // Frees a property that existed but was not a single atom.
        if (data) XFree(data);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, cur, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) todo.push_back(children[i]);
            if (children) XFree(children);
        }
    }
    return 0;
}

void sendClient(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    // With no event mask, the event goes only to the client that created `to`. The flush sends it
    // now, since a caller may not make another request.
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

bool parseWindowId(const std::string& text, Window& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes "0x1c00007" as hex (29360135), a leading 0 as octal, and anything else as
    // decimal.
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    // strtoul would negate a leading minus instead of failing. Zero is refused since no window has
    // that id.
    if (errno || *end || v == 0 || text[0] == '-') return false;
    out = static_cast<Window>(v);
    return true;
}

std::string windowTitle(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Falls back to XFetchName (WM_NAME) unless _NET_WM_NAME is an 8-bit UTF8_STRING.
    if (XGetWindowProperty(d, w, netName, 0, 65536, False, utf8, &type, &format, &count, &after, &data) == Success &&
        type == utf8 && format == 8 && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    if (data) XFree(data);
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

std::vector<Window> findWindows(Display* d, const std::string& text, bool byName) {
    std::vector<Window> out;
    if (!byName) {
        Window w = 0;
        if (parseWindowId(text, w)) {
            XWindowAttributes a;
            // A bad id raises BadWindow through the handler; takeXError then drops this window.
            if (XGetWindowAttributes(d, w, &a) && !takeXError(d)) out.push_back(w);
        }
        return out;
    }
    collect(d, DefaultRootWindow(d), text, out);
    // Only clears the flag, so a later caller does not see these errors as its own.
    takeXError(d);  // windows that went away during the walk
    return out;
}

}  // namespace xhelpers
