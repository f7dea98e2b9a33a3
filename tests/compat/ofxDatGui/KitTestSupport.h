// Driving the kit's widgets without a window: mouse events go through the
// window-less event set, as a window would deliver them.
#pragma once

#include "ofCoreEvents.h"
#include "ofxDatGui.h"

namespace kittest {

inline void mouse(ofMouseEventArgs::Type type, float x, float y) {
    ofMouseEventArgs e(type, x, y, OF_MOUSE_BUTTON_LEFT);
    ofEvents().notifyMouseEvent(e);
}
inline void press(float x, float y) { mouse(ofMouseEventArgs::Pressed, x, y); }
inline void release(float x, float y) { mouse(ofMouseEventArgs::Released, x, y); }
inline void move(float x, float y) { mouse(ofMouseEventArgs::Moved, x, y); }
inline void drag(float x, float y) { mouse(ofMouseEventArgs::Dragged, x, y); }
// A press and a release at one point, both before the next update.
inline void click(float x, float y) {
    press(x, y);
    release(x, y);
}
inline void scroll(float x, float y, float amount) {
    ofMouseEventArgs e(ofMouseEventArgs::Scrolled, x, y);
    e.scrollY = amount;
    ofEvents().notifyMouseEvent(e);
}
inline void key(int key, std::uint32_t codepoint = 0) {
    ofKeyEventArgs e(ofKeyEventArgs::Pressed, key, 0, 0, codepoint, 0);
    ofEvents().notifyKeyEvent(e);
    ofKeyEventArgs r(ofKeyEventArgs::Released, key, 0, 0, codepoint, 0);
    ofEvents().notifyKeyEvent(r);
}
inline void type(const std::u32string& text) {
    for (char32_t c : text) key(static_cast<int>(c), c);
}

}  // namespace kittest
