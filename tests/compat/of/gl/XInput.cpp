/*
 * Builds X11 key, motion, button and close-request events by hand and sends each with XSendEvent
 * to the GLFW window behind an ofAppBaseWindow, over GLFW's own display connection. Every input
 * event takes its time from one counter that rises by 10, so GLFW never sees two presses of a key
 * with the same time. Sent events reach GLFW's next poll only after flush has synced with the
 * server.
 */
#include "XInput.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

#include "ofAppBaseWindow.h"

// GLFW's native access, declared here because glfw3native.h drags in the
// XRandR headers, which the tests have no use for.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace xinput {
namespace {

// GLFW drops a key press whose time is not after the last press of that key.
Time nextTime() {
    // A static shared by keys, motion and buttons, so the times go 1010, 1020 and so on for the
    // whole process.
    static Time t = 1000;
    return t += 10;
}

Window xwindow(ofAppBaseWindow& w) { return glfwGetX11Window(static_cast<GLFWwindow*>(w.getWindowContext())); }

void send(Window target, XEvent& e, long mask) {
    XSendEvent(glfwGetX11Display(), target, False, mask, &e);
}

}  // namespace

void key(ofAppBaseWindow& window, unsigned long keysym, bool press, unsigned state) {
    Display* d = glfwGetX11Display();
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = d;
    e.xkey.window = xwindow(window);
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.time = nextTime();
    e.xkey.state = state;
    // Events carry keycodes, so the keysym is mapped through the display's current keyboard map.
    e.xkey.keycode = XKeysymToKeycode(d, keysym);
    e.xkey.same_screen = True;
    send(e.xkey.window, e, press ? KeyPressMask : KeyReleaseMask);
}

void motion(ofAppBaseWindow& window, int x, int y, unsigned state) {
    Display* d = glfwGetX11Display();
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = d;
    e.xmotion.window = xwindow(window);
    e.xmotion.root = DefaultRootWindow(d);
    e.xmotion.time = nextTime();
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.state = state;
    e.xmotion.same_screen = True;
    send(e.xmotion.window, e, PointerMotionMask);
}

void button(ofAppBaseWindow& window, int button, bool press, int x, int y) {
    Display* d = glfwGetX11Display();
    XEvent e{};
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.display = d;
    e.xbutton.window = xwindow(window);
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.time = nextTime();
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = static_cast<unsigned>(button);
    e.xbutton.same_screen = True;
    send(e.xbutton.window, e, press ? ButtonPressMask : ButtonReleaseMask);
}

void closeRequest(ofAppBaseWindow& window) {
    Display* d = glfwGetX11Display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwindow(window);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // A WM_PROTOCOLS message whose first 32-bit data word is the WM_DELETE_WINDOW atom is the form
    // a window manager sends.
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty mask, XSendEvent delivers the event to the client that created the window,
    // which is GLFW's connection.
    send(e.xclient.window, e, NoEventMask);
}

void flush() { XSync(glfwGetX11Display(), False); }

}  // namespace xinput
