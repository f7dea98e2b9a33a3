#include "ui/UiShape.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "mapping/MpMediaPool.h"
#include "mapping/MpMesh.h"
#include "mapping/MpShape.h"
#include "ofGraphics.h"
#include "ui/UiPanel.h"

// UiShape -------------------------------------------------------------------

UiShape::UiShape(std::string id) : UiElement(std::move(id)) {}

void UiShape::init(const std::vector<float>& corners) {
    for (size_t i = 0; i + 1 < corners.size(); i += 2) {
        points.push_back(std::make_unique<UiPoint>(corners[i], corners[i + 1]));
        savedCorners.emplace_back(corners[i], corners[i + 1], 0);
    }
    hitPass = 1;
    updateEdges();
    for (auto& p : points) p->changed.add(this, &UiShape::onPointChanged, OF_EVENT_ORDER_AFTER_APP);
}

bool UiShape::isEditable() const {
    if (!mesh) return true;
    if (mesh->getVertices().size() != points.size()) return false;
    return !mesh->owner || mesh->owner->meshesFitType();
}

namespace {

// A filled circle as the triangles of the fan that ofDrawCircle draws, so
// that many circles go to the driver in one draw.
void addCircle(ofMesh& mesh, glm::vec2 centre, float radius, int segments, const ofFloatColor& color) {
    const auto rim = [&](int i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        return glm::vec3(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0);
    };
    const glm::vec3 first = rim(0);
    glm::vec3 previous = rim(1);
    for (int i = 2; i < segments; ++i) {
        const glm::vec3 next = rim(i);
        for (const glm::vec3& v : {first, previous, next}) {
            mesh.addVertex(v);
            mesh.addColor(color);
        }
        previous = next;
    }
}

// A straight line `width` canvas units wide with square-cut ends, as two
// triangles in `color`: the band that ofDrawLine draws with a wide line.
void addLine(ofMesh& mesh, glm::vec2 a, glm::vec2 b, float width, const ofFloatColor& color) {
    if (a == b) return;
    const glm::vec2 d = glm::normalize(b - a);
    const glm::vec2 offset = glm::vec2(-d.y, d.x) * (width / 2);
    const glm::vec3 a1(a + offset, 0), a2(a - offset, 0), b1(b + offset, 0), b2(b - offset, 0);
    for (const glm::vec3& v : {a1, a2, b1, a2, b1, b2}) {
        mesh.addVertex(v);
        mesh.addColor(color);
    }
}

}  // namespace

void UiShape::draw(float zoom) {
    drawPicture();
    handleMesh.clear();
    if (addOverlay(handleMesh, zoom)) handleMesh.draw();
    drawRings(zoom);
}

void UiShape::drawPicture() {
    // Only a shape with a source whose meshes fit its type is drawn with its
    // texture; the pool reads both meshes' corners.
    if (textured && pool && mesh && mesh->owner && mesh->owner->source && isEditable())
        pool->drawShape(*mesh->owner, {0, 0, 0});
}

bool UiShape::seen(float zoom) const {
    // The handles, the outline and the selection rings reach at most 14
    // window pixels beyond the corners: a shape wholly outside the canvas's
    // view by more than that draws none of them (with many shapes their
    // vertices are most of a frame's work). The picture is drawn still: a
    // projective mapping may take it beyond its corners.
    if (!panel || points.empty()) return !points.empty();
    glm::vec2 low = points[0]->position, high = low;
    for (const auto& p : points) {
        low = glm::min(low, p->position);
        high = glm::max(high, p->position);
    }
    const float reach = 16.0f / zoom;
    return !panel->hides(low - reach, high + reach);
}

bool UiShape::addOverlay(ofMesh& overlay, float zoom) const {
    if (!seen(zoom)) return false;
    // The handles in their colours, then the outline over them, two pixels
    // wide, as coloured triangles: the handles are the points' own circles
    // (UiPoint::draw), the outline the shape's edges one by one.
    static const ofFloatColor kHandleColors[4] = {ofColor(255, 0, 0, 255), ofColor(0, 0, 255, 255),
                                                  ofColor(255, 255, 0, 255), ofColor(0, 255, 0, 255)};
    const int segments = ofGetStyle().circleResolution;
    overlay.setMode(OF_PRIMITIVE_TRIANGLES);
    for (size_t i = 0; i < points.size(); ++i)
        addCircle(overlay, points[i]->position, UiPoint::radius(zoom), segments, kHandleColors[i % 4]);
    const ofFloatColor outline = selected ? ofColor(0, 128, 255, 255) : ofColor(255, 255, 255, 255);
    const float lineWidth = 2.0f;
    for (size_t i = 0; i < points.size(); ++i)
        addLine(overlay, points[i]->position, points[(i + 1) % points.size()]->position, lineWidth / zoom, outline);
    return true;
}

void UiShape::drawRings(float zoom) const {
    if (!selected || !seen(zoom)) return;
    ofPushStyle();
    ofSetColor(0, 128, 255, 255);
    ofSetLineWidth(2.0f);
    ofNoFill();
    const float ring = static_cast<float>(12.0 / zoom);
    for (auto& p : points) ofDrawCircle(p->position.x, p->position.y, ring);
    ofPopStyle();
}

UiElement* UiShape::hit(glm::vec2 point, float zoom, int pass) {
    if (isEditable()) {
        for (auto& p : points)
            if (UiElement* r = p->hit(point, zoom, pass)) return r;
    }
    return UiElement::hit(point, zoom, pass);
}

void UiShape::onDragStart(UiEventArgs& args) {
    UiElement::onDragStart(args);
    for (size_t i = 0; i < points.size(); ++i) savedCorners[i] = {points[i]->position, 0};
}

void UiShape::onDrag(UiEventArgs& args) {
    UiElement::onDrag(args);
    if (!isEditable()) return;
    moveAllTo(savedCorners, args.delta);
}

void UiShape::onDragEnd(UiEventArgs& args) {
    UiElement::onDragEnd(args);
    for (size_t i = 0; i < points.size(); ++i) savedCorners[i] = {points[i]->position, 0};
}

void UiShape::moveBy(float dx, float dy) {
    if (!isEditable()) return;
    std::vector<glm::vec3> now;
    for (auto& p : points) now.emplace_back(p->position, 0);
    moveAllTo(now, {dx, dy});
}

void UiShape::moveAllTo(const std::vector<glm::vec3>& corners, glm::vec2 delta) {
    // The handles are written directly: their own `changed` would make the
    // shape notify once per handle.
    for (size_t i = 0; i < points.size(); ++i) {
        points[i]->position = glm::vec2(corners[i]) + delta;
        points[i]->start = points[i]->position;
    }
    updateEdges();
    changed.notify(this);
}

void UiShape::setPanel(UiPanel* canvas) {
    UiElement::setPanel(canvas);
    for (auto& p : points) p->setPanel(canvas);
}

std::vector<glm::vec3> UiShape::getCorners() const {
    std::vector<glm::vec3> corners;
    for (auto& p : points) corners.emplace_back(p->start, 0);
    return corners;
}

void UiShape::onPointChanged(const void*) {
    updateEdges();
    changed.notify(this);
}

// UiQuad / UiTriangle -------------------------------------------------------

namespace {

// (e.x, e.y) turned to (e.y, -e.x).
glm::vec2 perpendicular(glm::vec2 e) { return {e.y, -e.x}; }

// The weight of w along `edge` in a triangle whose other edge has the
// perpendicular `normal`: w = s * edge + t * other.
float weight(glm::vec2 normal, glm::vec2 w, glm::vec2 edge) { return glm::dot(normal, w) / glm::dot(normal, edge); }

}  // namespace

UiQuad::UiQuad(std::string id, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
    : UiShape(std::move(id)) {
    init({x0, y0, x1, y1, x2, y2, x3, y3});
}

void UiQuad::updateEdges() {
    const glm::vec2 p0 = points[0]->position;
    edge1 = points[1]->position - p0;
    edge2 = points[2]->position - p0;
    edge3 = points[3]->position - p0;
    normal1 = perpendicular(edge1);
    normal2 = perpendicular(edge2);
    normal3 = perpendicular(edge3);
}

bool UiQuad::contains(glm::vec2 point, float) const {
    // Not-finite weights (a degenerate triangle) fail every comparison.
    const glm::vec2 w = point - points[0]->position;
    const float s = weight(normal2, w, edge1), t = weight(normal1, w, edge2);
    if (s >= 0 && t >= 0.1 && s + t <= 0.9) return true;
    const float u = weight(normal3, w, edge2), v = weight(normal2, w, edge3);
    return u >= 0.1 && v >= 0 && u + v <= 0.9;
}

void UiQuad::onPointChanged(const void* sender) {
    if (rectMode) {
        // Neighbours are written without notifying their `changed`.
        auto set = [](UiPoint& p, float x, float y) {
            p.position = {x, y};
            p.start = p.position;
        };
        UiPoint &p0 = *points[0], &p1 = *points[1], &p2 = *points[2], &p3 = *points[3];
        if (sender == &p0) {
            set(p1, p1.position.x, p0.position.y);
            set(p3, p0.position.x, p3.position.y);
        } else if (sender == &p1) {
            set(p0, p0.position.x, p1.position.y);
            set(p2, p1.position.x, p2.position.y);
        } else if (sender == &p2) {
            set(p1, p2.position.x, p1.position.y);
            set(p3, p3.position.x, p2.position.y);
        } else if (sender == &p3) {
            set(p2, p2.position.x, p3.position.y);
            set(p0, p3.position.x, p0.position.y);
        }
    }
    UiShape::onPointChanged(sender);
}

UiTriangle::UiTriangle(std::string id, float x0, float y0, float x1, float y1, float x2, float y2)
    : UiShape(std::move(id)) {
    init({x0, y0, x1, y1, x2, y2});
}

void UiTriangle::updateEdges() {
    const glm::vec2 p0 = points[0]->position;
    edge1 = points[1]->position - p0;
    edge2 = points[2]->position - p0;
    normal1 = perpendicular(edge1);
    normal2 = perpendicular(edge2);
}

bool UiTriangle::contains(glm::vec2 point, float) const {
    const glm::vec2 w = point - points[0]->position;
    const float s = weight(normal2, w, edge1), t = weight(normal1, w, edge2);
    return s >= 0.1 && t >= 0.1 && s + t <= 0.9;
}
