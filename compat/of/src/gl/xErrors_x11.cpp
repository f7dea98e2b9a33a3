// X protocol errors that other clients can cause must not end the program.
//
// Xlib's default error handler prints the error and exits. Some errors are
// not ours to avoid: GLFW answers a drag source (XdndStatus, XdndFinished)
// and reads its type list by the window id the source gave, and a source
// whose window is gone by then, or never existed, makes that request fail
// with BadWindow. Such errors are logged here as warnings and the program
// runs on; the handler in force when keepXErrorHandler runs, if someone else
// installed it, is still called after the log. One that was replaced since
// (by another handler, or by Xlib's default being set back) is not called
// any more, as it would not be without us.
//
// GLFW releases before 3.3.8 set Xlib's default handler back
// (XSetErrorHandler(NULL)) each time they end one of their own error grabs
// (window and context creation, glfwInit); 3.3.8 puts back the handler it
// found. So that neither loses it, the handler is put back before every poll
// and after those calls.
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "glContext.h"
#include "ofLog.h"

namespace ofgl {
namespace {

XErrorHandler xlibDefault = nullptr;  // Xlib's own, which exits
XErrorHandler chained = nullptr;      // a handler someone else installed

std::string requestName(Display* d, int major, int minor) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", major);
    char name[128] = "";
    // Reads Xlib's local error database: no request to the server.
    if (major < 128) XGetErrorDatabaseText(d, "XRequest", number, "", name, sizeof name);
    std::string out = name[0] ? std::string(name) + " (" + number + ")" : "request " + std::string(number);
    if (major >= 128) out += "." + std::to_string(minor);
    return out;
}

int onXError(Display* d, XErrorEvent* e) {
    char text[256] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    char resource[32];
    std::snprintf(resource, sizeof resource, "0x%lx", e->resourceid);
    ofLogWarning("X11") << "X error ignored: " << text << " in " << requestName(d, e->request_code, e->minor_code)
                        << ", resource " << resource << ", serial " << e->serial;
    return chained ? chained(d, e) : 0;
}

}  // namespace

void keepXErrorHandler() {
    if (!xlibDefault) {
        // Learn which handler is Xlib's default: the one NULL installs.
        XErrorHandler before = XSetErrorHandler(nullptr);
        xlibDefault = XSetErrorHandler(before);
    }
    XErrorHandler previous = XSetErrorHandler(onXError);
    if (previous != onXError) chained = previous == xlibDefault ? nullptr : previous;
}

}  // namespace ofgl
