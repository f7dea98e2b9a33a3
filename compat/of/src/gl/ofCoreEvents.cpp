/*
 * Holds one window's events together with the input state they imply. Each notify builds fresh
 * arguments, updates the held keys, the held buttons and the mouse positions, and fires the event.
 * The free ofGet functions read that state from the current window's instance, or from a single
 * shared instance when no window is current.
 */
#include "ofCoreEvents.h"

#include <algorithm>

#include "ofAppBaseWindow.h"
#include "ofAppRunner.h"

void ofCoreEvents::notifySetup() {
    ofEventArgs args;
    setup.notify(args);
}

void ofCoreEvents::notifyUpdate() {
    ofEventArgs args;
    update.notify(args);
}

void ofCoreEvents::notifyDraw() {
    ofEventArgs args;
    draw.notify(args);
}

void ofCoreEvents::notifyExit() {
    ofEventArgs args;
    exit.notify(args);
}

void ofCoreEvents::notifyWindowResized(int width, int height) {
    ofResizeEventArgs args(width, height);
    windowResized.notify(args);
}

void ofCoreEvents::notifyKeyEvent(ofKeyEventArgs& args) {
    // Held keys are tracked by key value, not GLFW code, so a release must carry the same key as
    // its press.
    if (args.type == ofKeyEventArgs::Pressed) {
        keys_.insert(args.key);
        keyPressed.notify(args);
    } else {
        keys_.erase(args.key);
        keyReleased.notify(args);
    }
}

void ofCoreEvents::notifyMouseEvent(ofMouseEventArgs& args) {
    // Every mouse event moves the previous position, scrolls and enter/exit included.
    previousMouse_ = mouse_;
    mouse_ = glm::vec2(args.x, args.y);
    switch (args.type) {
        case ofMouseEventArgs::Pressed:
            buttons_.insert(args.button);
            mousePressed.notify(args);
            break;
        case ofMouseEventArgs::Released:
            buttons_.erase(args.button);
            mouseReleased.notify(args);
            break;
        case ofMouseEventArgs::Moved: mouseMoved.notify(args); break;
        case ofMouseEventArgs::Dragged: mouseDragged.notify(args); break;
        case ofMouseEventArgs::Scrolled: mouseScrolled.notify(args); break;
        case ofMouseEventArgs::Entered: mouseEntered.notify(args); break;
        case ofMouseEventArgs::Exited: mouseExited.notify(args); break;
    }
}

void ofCoreEvents::notifyDragEvent(ofDragInfo& info) { fileDragEvent.notify(info); }

bool ofCoreEvents::getKeyPressed(int key) const {
    auto held = [this](int k) { return keys_.count(k) > 0; };
    switch (key) {
        // -1 asks whether any key is held; a generic modifier is held when either side's key is.
        case -1: return !keys_.empty();
        case OF_KEY_SHIFT: return held(OF_KEY_LEFT_SHIFT) || held(OF_KEY_RIGHT_SHIFT);
        case OF_KEY_CONTROL: return held(OF_KEY_LEFT_CONTROL) || held(OF_KEY_RIGHT_CONTROL);
        case OF_KEY_ALT: return held(OF_KEY_LEFT_ALT) || held(OF_KEY_RIGHT_ALT);
        case OF_KEY_SUPER: return held(OF_KEY_LEFT_SUPER) || held(OF_KEY_RIGHT_SUPER);
        default: return held(key);
    }
}

bool ofCoreEvents::getMousePressed(int button) const {
    // -1 asks whether any button is held.
    return button == -1 ? !buttons_.empty() : buttons_.count(button) > 0;
}

void ofCoreEvents::resetInputState() {
    keys_.clear();
    buttons_.clear();
}

ofCoreEvents& ofEvents() {
    if (auto window = ofGetCurrentWindow()) return window->events();
    // Listeners added with no window current land here and hear nothing from
    // any window; the same object every time, so that they can be removed.
    static ofCoreEvents* noWindow = new ofCoreEvents;
    return *noWindow;
}

bool ofGetKeyPressed(int key) { return ofEvents().getKeyPressed(key); }
bool ofGetMousePressed(int button) { return ofEvents().getMousePressed(button); }
int ofGetMouseX() { return ofEvents().getMouseX(); }
int ofGetMouseY() { return ofEvents().getMouseY(); }
int ofGetPreviousMouseX() { return ofEvents().getPreviousMouseX(); }
int ofGetPreviousMouseY() { return ofEvents().getPreviousMouseY(); }
