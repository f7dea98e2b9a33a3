/*
 * Implements the canvas elements. The base class turns each drag step into a notification of its
 * event. UiPoint moves a handle from the place where the drag started by the drag's delta, and
 * lets the canvas snap it through findNearestCorner. UiDisplay reads and writes its MpDisplay's
 * integer position directly. UiSourcePreview draws the pool's preview of the selected shape's
 * source at the origin. Each element's geometry edit ends with its `changed` notification.
 */
#include "ui/UiElement.h"

#include <cmath>
#include <utility>

#include "mapping/MpDisplay.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpShape.h"
#include "mapping/MpSource.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "platform/platform.h"
#include "ui/UiPanel.h"
#include "ui/kit/IntCoord.h"

// UiElement -----------------------------------------------------------------

UiElement::UiElement(std::string id) : id(std::move(id)) {}

// The id comes from generateUuid, so elements built this way never share an id with each other.
UiElement::UiElement() : id(generateUuid()) {}

UiElement* UiElement::hit(glm::vec2 point, float zoom, int pass) {
    // A negative pass matches every element, whatever its `hitPass`.
    if ((pass < 0 || pass == hitPass) && contains(point, zoom)) return this;
    return nullptr;
}

void UiElement::onPress(UiEventArgs& args) { pressed.notify(args); }
void UiElement::onDragStart(UiEventArgs& args) { dragStarted.notify(args); }
void UiElement::onDrag(UiEventArgs& args) { dragged.notify(args); }
void UiElement::onDragEnd(UiEventArgs& args) { dragEnded.notify(args); }
void UiElement::moveBy(float, float) {}

// UiPoint -------------------------------------------------------------------

UiPoint::UiPoint(float x, float y) : position(x, y), start(x, y) {}

// The radius shrinks on the canvas as zoom grows: at zoom 2 it is 3 canvas units, which is still 6
// window pixels.
float UiPoint::radius(float zoom) { return static_cast<float>(6.0 / zoom); }

void UiPoint::draw(float zoom) { ofDrawCircle(position.x, position.y, radius(zoom)); }

bool UiPoint::contains(glm::vec2 point, float zoom) const {
    // The hit area is a square with a half-side of 6 / zoom. The comparison is strict, so a point
    // exactly on the edge misses; at zoom 0.5 the half-side is 12 canvas units.
    const double radius = 6.0 / zoom;
    return std::abs(position.x - point.x) < radius && std::abs(position.y - point.y) < radius;
}

void UiPoint::onDragStart(UiEventArgs& args) {
    UiElement::onDragStart(args);
    // Every onDrag measures from `start`, because the event's delta is relative to the press and
    // not to the previous step.
    start = position;
}

void UiPoint::onDrag(UiEventArgs& args) {
    UiElement::onDrag(args);
    const glm::vec2 target = start + args.delta;
    glm::vec3 out(0, 0, 0);
    // The snap search gets both the drag's origin and its target, at z = 0. Only the x and y of a
    // found corner are used; otherwise the handle follows the mouse.
    if (panel && panel->findNearestCorner({start, 0}, {target, 0}, out)) {
        ofLogNotice() << "find nearest:" << out.x << ", " << out.y << ", " << out.z;
        position = {out.x, out.y};
    } else {
        position = target;
    }
    // The notification fires on every drag step, snapped or not.
    changed.notify(this);
}

void UiPoint::onDragEnd(UiEventArgs& args) {
    UiElement::onDragEnd(args);
    // After the drag, `start` is reset to the final place, so the next drag measures from there.
    start = position;
}

void UiPoint::moveBy(float dx, float dy) {
    position += glm::vec2(dx, dy);
    changed.notify(this);
}

// UiDisplay -----------------------------------------------------------------

UiDisplay::UiDisplay(std::string id, std::shared_ptr<MpDisplay> display)
    : UiElement(std::move(id)), display(std::move(display)) {}

namespace {

struct Box {
    float x, y, w, h;
};

Box boxOf(const MpDisplay& d) {
    return {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.width),
            static_cast<float>(d.height)};
}

}  // namespace

void UiDisplay::draw(float) {
    const Box b = boxOf(*display);
    ofPushStyle();
    ofSetColor(255, 255, 0, 255);
    ofSetLineWidth(2.0f);
    // The outline is drawn as four lines, which fill mode does not affect; the translucent fill is
    // added only when the element is selected.
    ofDrawLine(b.x, b.y, b.x + b.w, b.y);
    ofDrawLine(b.x + b.w, b.y, b.x + b.w, b.y + b.h);
    ofDrawLine(b.x + b.w, b.y + b.h, b.x, b.y + b.h);
    ofDrawLine(b.x, b.y + b.h, b.x, b.y);
    if (selected) {
        ofFill();
        ofSetColor(255, 255, 0, 40);
        ofDrawRectangle(b.x, b.y, b.w, b.h);
    }
    ofPopStyle();
}

bool UiDisplay::contains(glm::vec2 point, float) const {
    const Box b = boxOf(*display);
    // All four edges count as inside.
    return b.x <= point.x && point.x <= b.x + b.w && b.y <= point.y && point.y <= b.y + b.h;
}

std::vector<glm::vec3> UiDisplay::getCorners() const {
    const Box b = boxOf(*display);
    return {{b.x, b.y, 0}, {b.x, b.y + b.h, 0}, {b.x + b.w, b.y, 0}, {b.x + b.w, b.y + b.h, 0}};
}

void UiDisplay::onDragStart(UiEventArgs& args) {
    UiElement::onDragStart(args);
    // `start` is the display's integer corner at the press, and it is set before onDragPrepared so
    // the hook already sees it.
    start = {static_cast<float>(display->x), static_cast<float>(display->y)};
    onDragPrepared();
}

void UiDisplay::onDrag(UiEventArgs& args) {
    UiElement::onDrag(args);
    // The new position is computed from `start` plus the whole delta, not by adding each step, so
    // conversion errors never pile up. With start 100 and delta 10.7 the result is
    // intCoord(110.7).
    display->x = intCoord(double(start.x) + args.delta.x, display->x);
    display->y = intCoord(double(start.y) + args.delta.y, display->y);
    changed.notify(this);
}

void UiDisplay::moveBy(float dx, float dy) {
    // Arrow-key moves add to the display's current integer position.
    display->x = intCoord(double(display->x) + dx, display->x);
    display->y = intCoord(double(display->y) + dy, display->y);
    changed.notify(this);
}

// UiSourcePreview -----------------------------------------------------------

UiSourcePreview::UiSourcePreview(std::string id, MpMediaPool* pool) : UiElement(std::move(id)), pool(pool) {}

namespace {

// A shape without a source yields an empty id.
std::string sourceIdOf(const MpShape& shape) { return shape.source ? shape.source->id : std::string(); }

}  // namespace

void UiSourcePreview::draw(float) {
    if (shape && pool) pool->drawPreview(sourceIdOf(*shape), 0, 0);
}

std::vector<glm::vec3> UiSourcePreview::getCorners() const {
    // The origin is always offered, even before any shape is selected.
    std::vector<glm::vec3> corners = {{0, 0, 0}};
    if (!shape) return corners;
    const std::string source = sourceIdOf(*shape);
    // Without a pool, width and height are 0, so all four corners collapse onto the origin.
    const float w = pool ? static_cast<float>(pool->getWidth(source)) : 0.0f;
    const float h = pool ? static_cast<float>(pool->getHeight(source)) : 0.0f;
    corners.push_back({0, h, 0});
    corners.push_back({w, 0, 0});
    corners.push_back({w, h, 0});
    return corners;
}
