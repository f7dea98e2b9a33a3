// The X server gone: the program's last word before the process ends.
//
// When the connection to the X server breaks (the server ended or crashed,
// the session logged out), Xlib calls its I/O error handler from whichever
// call found the connection dead, and ends the process once that handler
// returns; no window event reaches the program first. The handler here says
// so in the log, notifies ofDisplayLostEvent once, then calls Xlib's own,
// which prints the error and exits with status 1 as before. Xlib's handler
// is global, not one per display; it is set when the event is first asked
// for, and nothing else in the program (GLFW 3.3 included) sets it.
#include <X11/Xlib.h>

#include <exception>

#include "ofAppRunner.h"
#include "ofLog.h"

namespace {

XIOErrorHandler xlibHandler = nullptr;  // Xlib's own, which exits

// Never destroyed: Xlib may call in while static objects are being destroyed.
ofEvent<void>* lost = nullptr;

int onXIOError(Display* display) {
    static bool reported = false;
    if (!reported) {
        reported = true;
        ofLogError("X11") << "the connection to the X server " << DisplayString(display)
                          << " is lost; the program ends";
        try {
            lost->notify();
        } catch (const std::exception& e) {
            ofLogError("X11") << "a listener of the lost display failed: " << e.what();
        }
    }
    return xlibHandler ? xlibHandler(display) : 0;
}

}  // namespace

ofEvent<void>& ofDisplayLostEvent() {
    if (!lost) {
        lost = new ofEvent<void>();
        xlibHandler = XSetIOErrorHandler(onXIOError);
    }
    return *lost;
}
