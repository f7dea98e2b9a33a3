// ofBaseApp: the application object of one window.
//
// Provides:
//   virtual setup, update, draw, exit, windowResized, keyPressed, keyReleased,
//   mouseMoved, mouseDragged, mousePressed, mouseReleased, mouseScrolled,
//   mouseEntered, mouseExited, dragEvent, each doing nothing by default, and
//   their event-argument forms, which call the plain ones; mouseX, mouseY
// Leaves out: gotMessage, touch events, audio callbacks.
//
// ofRunApp(window, app) subscribes the app to that window's events at
// priority OF_EVENT_ORDER_APP (100): listeners at a lower priority hear an
// event before the app, the default priority (200) after it. Override either
// form of a handler; the argument form receives everything the event carries
// (ofKeyEventArgs::isRepeat, the code point, modifiers).
#pragma once

#include "ofCoreEvents.h"
#include "ofEvents.h"

class ofBaseApp {
public:
    virtual ~ofBaseApp() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int w, int h) {
        (void)w;
        (void)h;
    }
    virtual void keyPressed(int key) { (void)key; }
    virtual void keyReleased(int key) { (void)key; }
    virtual void mouseMoved(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void mouseDragged(int x, int y, int button) {
        (void)x;
        (void)y;
        (void)button;
    }
    virtual void mousePressed(int x, int y, int button) {
        (void)x;
        (void)y;
        (void)button;
    }
    virtual void mouseReleased(int x, int y, int button) {
        (void)x;
        (void)y;
        (void)button;
    }
    virtual void mouseScrolled(int x, int y, float scrollX, float scrollY) {
        (void)x;
        (void)y;
        (void)scrollX;
        (void)scrollY;
    }
    virtual void mouseEntered(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void mouseExited(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void dragEvent(ofDragInfo dragInfo) { (void)dragInfo; }

    // The argument forms, as the window's events deliver them.
    virtual void setup(ofEventArgs&) { setup(); }
    virtual void update(ofEventArgs&) { update(); }
    virtual void draw(ofEventArgs&) { draw(); }
    virtual void exit(ofEventArgs&) { exit(); }
    virtual void windowResized(ofResizeEventArgs& r) { windowResized(r.width, r.height); }
    virtual void keyPressed(ofKeyEventArgs& k) { keyPressed(k.key); }
    virtual void keyReleased(ofKeyEventArgs& k) { keyReleased(k.key); }
    virtual void mouseMoved(ofMouseEventArgs& m) {
        track(m);
        mouseMoved(mouseX, mouseY);
    }
    virtual void mouseDragged(ofMouseEventArgs& m) {
        track(m);
        mouseDragged(mouseX, mouseY, m.button);
    }
    virtual void mousePressed(ofMouseEventArgs& m) {
        track(m);
        mousePressed(mouseX, mouseY, m.button);
    }
    virtual void mouseReleased(ofMouseEventArgs& m) {
        track(m);
        mouseReleased(mouseX, mouseY, m.button);
    }
    virtual void mouseScrolled(ofMouseEventArgs& m) {
        track(m);
        mouseScrolled(mouseX, mouseY, m.scrollX, m.scrollY);
    }
    virtual void mouseEntered(ofMouseEventArgs& m) {
        track(m);
        mouseEntered(mouseX, mouseY);
    }
    virtual void mouseExited(ofMouseEventArgs& m) {
        track(m);
        mouseExited(mouseX, mouseY);
    }
    virtual void dragged(ofDragInfo& d) { dragEvent(d); }

    int mouseX = 0, mouseY = 0;  // the last mouse position this app was told

private:
    void track(const ofMouseEventArgs& m) {
        mouseX = static_cast<int>(m.x);
        mouseY = static_cast<int>(m.y);
    }
};
