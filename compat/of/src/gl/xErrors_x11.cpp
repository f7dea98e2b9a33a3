// X protocol errors must not end the program.
//
// Xlib's default error handler prints the error and exits. Some errors are
// not ours to avoid: GLFW answers a drag source (XdndStatus, XdndFinished)
// and reads its type list by the window id the source gave, and a source
// whose window is gone by then, or never existed, makes that request fail
// with BadWindow. Such errors are logged here as warnings and the program
// runs on. Errors about this program's own resources and requests (BadAlloc
// for a pixmap, BadMatch on one of its windows) are logged as errors, and
// also survived. A flood of either leaves a line per kind every few seconds
// with a count (XErrorLog.h).
//
// Which errors are "ours": the X server gives each connection a range of
// resource ids at connection set-up (resource_base and resource_mask in the
// Display, so reading them makes no request), and Xlib takes every id it
// creates from that range. So
//   - an error that names a resource (BadWindow, BadPixmap, BadDrawable ...,
//     and extensions' errors, which name theirs) is ours when the id is in
//     the range of the connection that made the failing request; a window of
//     another client that is gone (a drag source) is not;
//   - BadAtom is not ours: the atoms of our own come from XInternAtom, a bad
//     one is one a peer handed over (a drag's type, a selection's property);
//   - the other core errors (BadValue, BadMatch, BadAlloc, BadAccess,
//     BadLength ...) carry a value rather than a resource, and are about the
//     request itself, which this program made: ours.
//
// Chaining: the handler in force when keepXErrorHandler runs, if someone
// else installed it, is called after the log. One that was replaced since
// (by another handler, or by Xlib's default being set back) is not called
// any more, as it would not be without us.
//
// GLFW releases before 3.3.8 set Xlib's default handler back
// (XSetErrorHandler(NULL)) each time they end one of their own error grabs
// (window and context creation, glfwInit); 3.3.8 puts back the handler it
// found. So that neither loses it, the handler is put back before every poll
// and after those calls; that is also where counts still waiting are written.
//
// The handler runs inside Xlib: it makes no request to the server (the
// error texts come from Xlib's local database). Xlib is used from the main
// thread only.
#include <chrono>
#include <cstdio>
#include <string>

#include "XErrorLog.h"
#include "glContext.h"
#include "ofLog.h"

// Last: Xlibint.h names the Display's fields, and defines min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#undef min
#undef max

namespace ofgl {
namespace {

XErrorHandler xlibDefault = nullptr;  // Xlib's own, which exits
XErrorHandler chained = nullptr;      // a handler someone else installed

XErrorLog& errorLog() {
    static XErrorLog log;
    return log;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void write(const XErrorLog::Line& line) {
    if (line.ours)
        ofLogError("X11") << line.text;
    else
        ofLogWarning("X11") << line.text;
}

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

// See the top of the file.
bool ours(Display* d, const XErrorEvent& e) {
    const bool inOurRange = (e.resourceid & ~d->resource_mask) == d->resource_base;
    switch (e.error_code) {
        case BadWindow:
        case BadPixmap:
        case BadCursor:
        case BadFont:
        case BadDrawable:
        case BadColor:
        case BadGC:
            return inOurRange;
        case BadAtom:
            return false;
        default:
            return e.error_code >= FirstExtensionError ? inOurRange : true;
    }
}

int onXError(Display* d, XErrorEvent* e) {
    const XErrorLog::Error error{e->error_code, e->request_code, e->minor_code,
                                 ours(d, *e),   e->resourceid,   e->serial};
    const auto line = errorLog().note(error, now(), [&] {
        char text[256] = "";
        XGetErrorText(d, e->error_code, text, sizeof text);
        return std::string(text) + " in " + requestName(d, e->request_code, e->minor_code);
    });
    if (line) write(*line);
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
    if (errorLog().waiting())
        for (const XErrorLog::Line& line : errorLog().flush(now())) write(line);
}

void writeXErrorCounts() {
    for (const XErrorLog::Line& line : errorLog().flush(now(), true)) write(line);
}

}  // namespace ofgl
