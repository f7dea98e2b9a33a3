// Synthetic X11 input for the window tests: events sent straight to one
// window (XSendEvent), so that no pointer position or keyboard focus, which
// other tests on the same server may hold, decides where they go.
#pragma once

#include <memory>

class ofAppBaseWindow;

namespace xinput {

enum Modifier { NoModifier = 0, Shift = 1, Control = 4 };  // X11 state bits

// keysym: an X11 keysym (XK_a, XK_Left, ...). Press and release are separate.
void key(ofAppBaseWindow& window, unsigned long keysym, bool press, unsigned state = NoModifier);
void motion(ofAppBaseWindow& window, int x, int y, unsigned state = NoModifier);
// button: 1 left, 2 middle, 3 right (X11 numbering), at (x, y).
void button(ofAppBaseWindow& window, int button, bool press, int x, int y);
// What a window manager sends when the user clicks the close button.
void closeRequest(ofAppBaseWindow& window);
// Returns once the server has handled everything sent, so that the next
// glfwPollEvents sees it.
void flush();

}  // namespace xinput
