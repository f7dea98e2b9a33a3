// Helpers of the canvas tests: synthetic mouse events and event counters.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "ofCoreEvents.h"
#include "ui/UiElement.h"

// Sends a mouse event through the current event set, as a window does, so
// that the mouse state (ofGetMouseX, ofGetPreviousMouseX, ...) follows.
inline void sendMouse(ofMouseEventArgs::Type type, float x, float y) {
    ofMouseEventArgs args(type, x, y, OF_MOUSE_BUTTON_LEFT);
    ofEvents().notifyMouseEvent(args);
}
inline void mousePress(float x, float y) { sendMouse(ofMouseEventArgs::Pressed, x, y); }
inline void mouseDrag(float x, float y) { sendMouse(ofMouseEventArgs::Dragged, x, y); }
inline void mouseRelease(float x, float y) { sendMouse(ofMouseEventArgs::Released, x, y); }

// Counts the notifications of one event while it lives.
class EventCount {
public:
    template <class Event>
    explicit EventCount(Event& event) : token_(event.newListener([this](auto&&...) { ++n; })) {}
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    int n = 0;

private:
    ofEventListener token_;
};

// An element that only offers the given corners to the snap search.
class CornerElement : public UiElement {
public:
    explicit CornerElement(std::vector<glm::vec3> corners, int layer = 0)
        : UiElement("corners"), corners(std::move(corners)) {
        this->layer = layer;
    }
    void draw(float) override {}
    bool contains(glm::vec2, float) const override { return false; }
    std::vector<glm::vec3> getCorners() const override { return corners; }

    std::vector<glm::vec3> corners;
};
