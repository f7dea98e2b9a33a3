// UiPanel: a canvas, a rectangle of the main window that shows one canvas
// space, zoomed and panned, with an ordered list of elements (UiElement.h,
// UiShape.h) drawn in it.
//
// Canvas space: the canvas point under the window position (mx, my) is
//   ((mx - x) / zoom + pan.x, (my - y) / zoom + pan.y),
// y growing downwards; `pan` is the point shown at the rectangle's top-left
// corner and one canvas unit covers `zoom` window pixels.
//
// Mouse: the canvas listens to the update, draw and mouse events of the
// window current at its construction (priority 200; every event goes on to
// later listeners) and acts only on its own rectangle and on the element it
// holds, whatever the button:
//   - a press inside picks an element (hitTest with selected elements first),
//     reports it through the selection callback unless it is selected
//     already, and holds it;
//   - a drag moves the held element (onDragStart on the first drag event,
//     then onDrag), wherever the mouse is; without a held element a drag
//     inside, after a press inside, pans the view;
//   - a release ends the drag (onDragEnd) and lets go; a release inside
//     within 0.4 s and less than 10 canvas units of the last press inside is
//     a click, which reports the top-most element under it (no preference
//     for selected elements) even when that one is selected already.
// States: idle (nothing held), held (a press picked an element), dragging.
// A press outside lets go of the held element without a drag end.
//
// Ownership: the canvas owns its elements; every element pointer it hands out
// is plain and valid until the next clear(). The editor writes the public
// fields directly (layout, zoom, pan, layer).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ofCoreEvents.h"
#include "ofMesh.h"
#include "ui/UiElement.h"

class UiPanel {
public:
    explicit UiPanel(std::string name);
    // Deletes the elements; the listeners go with the canvas.
    ~UiPanel();
    UiPanel(const UiPanel&) = delete;
    UiPanel& operator=(const UiPanel&) = delete;

    // Creates an element of kind T from `args`, gives it this canvas, appends
    // it (on top of the others) and returns it.
    template <class T, class... Args>
    T* addElement(Args&&... args) {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T* plain = element.get();
        plain->setPanel(this);
        elements.push_back(std::move(element));
        return plain;
    }
    // Deletes every element and lets go of the held one; the drag flag, pan
    // and press state stay.
    void clear();
    std::vector<UiElement*> getElements() const;
    std::vector<UiElement*> getSelectedElements() const;
    // Set the selected flag of the first element with this id when it is a
    // display (a shape element); otherwise nothing changes.
    void setDisplaySelected(const std::string& id, bool selected);
    void setShapeSelected(const std::string& id, bool selected);
    void setSelectionCallback(std::function<void(UiElement*)> callback) { onSelect = std::move(callback); }

    // The element of the canvas's layer under canvas point `point`: with
    // `selectedFirst`, the selected elements (bottom-most first) in any pass;
    // then handles and displays (pass 0), then shape bodies (pass 1), each
    // from the top-most element down. Null when none.
    UiElement* hitTest(glm::vec2 point, bool selectedFirst) const;
    // The snap search for a handle dragged from `start` to `target` (z = 0):
    // the nearest corner of any element, whatever its layer, strictly less
    // than 6 window pixels from the target, not at the target itself and not
    // at `start`; the first of equal distances wins. On success writes its x
    // and y into `out` (z untouched).
    bool findNearestCorner(glm::vec3 start, glm::vec3 target, glm::vec3& out) const;

    // The canvas point under a window position.
    glm::vec2 toCanvas(glm::vec2 window) const;
    // The window position is inside the rectangle, edges included.
    bool inside(glm::vec2 window) const;
    // The canvas rectangle from `low` to `high` lies wholly outside the part
    // of the canvas that the rectangle shows: nothing drawn in it is seen.
    bool hides(glm::vec2 low, glm::vec2 high) const;

    // Listeners (public so that a test can drive them directly).
    void update(ofEventArgs& args);
    void draw(ofEventArgs& args);
    void onMousePressed(ofMouseEventArgs& args);
    void onMouseReleased(ofMouseEventArgs& args);
    void onMouseDragged(ofMouseEventArgs& args);

    std::string name;
    float x = 0, y = 0;            // top-left corner, window pixels
    float width = 100, height = 100;
    float zoom = 1.0f;             // window pixels per canvas unit; positive
    std::vector<std::unique_ptr<UiElement>> elements;  // drawing order: last on top
    // The clock of the click test, in seconds; ofGetElapsedTimef unless a
    // test sets another.
    std::function<float()> clock;
    // Time of the last press inside. Far in the past until then, so that a
    // release inside that follows only presses elsewhere is never a click.
    float pressTime;
    glm::vec2 pressPos{0, 0};  // canvas point of the last press inside
    glm::vec2 pan{0, 0};
    // The element held since the last press, with the canvas point of that
    // press; at most one entry; not owning.
    std::map<UiElement*, glm::vec2> dragTargets;
    bool dragging = false;
    bool snapEnabled = true;
    int layer = 0;  // only elements of this layer can be picked
    std::function<void(UiElement*)> onSelect;
    bool pressedInside = false;

private:
    UiElement* hitPasses(glm::vec2 point) const;

    ofEventListeners listeners_;
    // The handles and outlines of a frame (draw); kept so that its storage
    // is reused.
    ofMesh overlay_;
};
