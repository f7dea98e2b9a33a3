// Canvas elements: what a canvas (UiPanel) draws and what the user picks and
// drags on it.
//
//   UiEventArgs      the mouse of a drag, in canvas units
//   UiElement        base: id, pick layer, hit pass, selected flag, events
//   UiPoint          a corner handle; lives only inside a shape element
//   UiDisplay        the rectangle of one display; moves its display itself
//   UiSourcePreview  the picture of the selected shape's source at the origin
//   UiShape, UiQuad, UiTriangle: see UiShape.h
//
// All positions are canvas points (see UiPanel.h); corners offered to the
// snap search are 3D with z = 0. Elements are created on the heap through
// UiPanel::addElement and owned by their canvas, points by their shape.
//
// Every edit of an element's geometry ends with exactly one notification of
// its argument-less `changed` event, with the element as sender. The four
// UiEventArgs events are notified without a sender; `pressed` is never
// notified by the canvas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ofEvents.h"

class UiPanel;
class MpDisplay;
class MpMediaPool;
class MpShape;

class UiEventArgs : public ofEventArgs {
public:
    UiEventArgs() = default;
    UiEventArgs(glm::vec2 position, glm::vec2 delta) : position(position), delta(delta) {}
    virtual ~UiEventArgs() = default;

    glm::vec2 position{0, 0};  // canvas point of the mouse
    glm::vec2 delta{0, 0};     // that point minus the canvas point of the press
};

class UiElement {
public:
    explicit UiElement(std::string id);
    UiElement();  // a fresh UUID as id
    virtual ~UiElement() = default;
    UiElement(const UiElement&) = delete;
    UiElement& operator=(const UiElement&) = delete;

    virtual void update() {}
    // Called under the canvas's view: canvas units, zoom window pixels each.
    virtual void draw(float zoom) = 0;
    // This element, or for a shape one of its handles, when it lies under
    // `point` and `pass` is negative or the element's hit pass.
    virtual UiElement* hit(glm::vec2 point, float zoom, int pass);
    virtual void onPress(UiEventArgs& args);
    virtual void onDragStart(UiEventArgs& args);
    virtual void onDrag(UiEventArgs& args);
    virtual void onDragEnd(UiEventArgs& args);
    // Hook at the end of UiDisplay::onDragStart.
    virtual void onDragPrepared() {}
    virtual void reservedHook() {}
    // Corners that attract dragged handles of the same canvas.
    virtual std::vector<glm::vec3> getCorners() const { return {}; }
    // The arrow keys' move, in canvas units.
    virtual void moveBy(float dx, float dy);
    virtual void setPanel(UiPanel* canvas) { panel = canvas; }
    virtual bool contains(glm::vec2 point, float zoom) const = 0;

    std::string id;
    UiPanel* panel = nullptr;  // not owning
    int layer = 0;             // the canvas picks only elements of its own layer
    int hitPass = 0;           // 0 for handles, displays, the preview; 1 for shape bodies
    ofEvent<UiEventArgs> pressed;
    ofEvent<UiEventArgs> dragged;
    ofEvent<UiEventArgs> dragStarted;
    ofEvent<UiEventArgs> dragEnded;
    ofEvent<void> changed;
    bool selected = false;
};

// A corner handle, drawn as a circle of 6 window pixels in the current colour
// and fill mode (the owning shape sets them).
class UiPoint : public UiElement {
public:
    UiPoint(float x, float y);

    // The handle's radius on the canvas: 6 window pixels.
    static float radius(float zoom);
    void draw(float zoom) override;
    void onDragStart(UiEventArgs& args) override;
    // Moves to where the drag started plus the drag's delta, or onto the
    // nearest corner of the canvas within 6 window pixels of that place.
    void onDrag(UiEventArgs& args) override;
    void onDragEnd(UiEventArgs& args) override;
    // Moves the handle but not `start`: the old place stays a snap corner of
    // this handle until it is dragged again.
    void moveBy(float dx, float dy) override;
    // A 12 by 12 window-pixel square around the handle.
    bool contains(glm::vec2 point, float zoom) const override;

    glm::vec2 position;
    glm::vec2 start;  // where the last drag started or ended, or the shape set it
};

// One display's rectangle. It reads the display's integer x, y, width and
// height on every use and writes x and y when moved (truncating towards zero).
class UiDisplay : public UiElement {
public:
    UiDisplay(std::string id, std::shared_ptr<MpDisplay> display);

    // Yellow outline, 2 pixels wide; filled with yellow at alpha 40 when
    // selected.
    void draw(float zoom) override;
    bool contains(glm::vec2 point, float zoom) const override;  // edges included
    // (x, y), (x, y + height), (x + width, y), (x + width, y + height).
    std::vector<glm::vec3> getCorners() const override;
    void onDragStart(UiEventArgs& args) override;
    void onDrag(UiEventArgs& args) override;
    void moveBy(float dx, float dy) override;

    glm::vec2 start{0, 0};  // the display's corner when the drag started
    std::shared_ptr<MpDisplay> display;
};

// The picture of `shape`'s source, at the canvas origin in its own size.
// Never picked; offers the picture's corners to the snap search.
class UiSourcePreview : public UiElement {
public:
    UiSourcePreview(std::string id, MpMediaPool* pool);

    void draw(float zoom) override;
    bool contains(glm::vec2, float) const override { return false; }
    // (0, 0); with a shape also (0, h), (w, 0), (w, h) of its source's picture
    // (0 for a source that is not loaded or a shape without a source).
    std::vector<glm::vec3> getCorners() const override;

    MpMediaPool* pool;         // not owning
    MpShape* shape = nullptr;  // not owning; set by the editor on selection
};
