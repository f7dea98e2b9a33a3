#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdlib>

namespace xhelpers {
namespace {

bool xError = false;

int onXError(Display*, XErrorEvent*) {
    xError = true;
    return 0;
}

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
    XSync(d, False);
    bool had = xError;
    xError = false;
    return had;
}

bool parseWindowId(const std::string& text, Window& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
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
            if (XGetWindowAttributes(d, w, &a) && !takeXError(d)) out.push_back(w);
        }
        return out;
    }
    collect(d, DefaultRootWindow(d), text, out);
    takeXError(d);  // windows that went away during the walk
    return out;
}

}  // namespace xhelpers
