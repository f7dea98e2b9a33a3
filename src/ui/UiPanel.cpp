#include "ui/UiPanel.h"

#include <algorithm>
#include <limits>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ui/UiShape.h"

namespace {
// Vertices of handles and outlines per draw: about 270 shapes of four
// corners, a megabyte and a half.
constexpr size_t kOverlayBatch = 1 << 16;
}  // namespace

UiPanel::UiPanel(std::string name)
    : name(std::move(name)),
      clock([] { return ofGetElapsedTimef(); }),
      pressTime(-std::numeric_limits<float>::infinity()) {
    ofCoreEvents& events = ofEvents();
    const int priority = OF_EVENT_ORDER_AFTER_APP;
    listeners_.push(events.update.newListener(this, &UiPanel::update, priority));
    listeners_.push(events.draw.newListener(this, &UiPanel::draw, priority));
    listeners_.push(events.mousePressed.newListener(this, &UiPanel::onMousePressed, priority));
    listeners_.push(events.mouseReleased.newListener(this, &UiPanel::onMouseReleased, priority));
    listeners_.push(events.mouseDragged.newListener(this, &UiPanel::onMouseDragged, priority));
}

UiPanel::~UiPanel() {
    // The elements may still be held; nothing of them is called from here on.
    dragTargets.clear();
    elements.clear();
}

void UiPanel::clear() {
    dragTargets.clear();
    elements.clear();
}

std::vector<UiElement*> UiPanel::getElements() const {
    std::vector<UiElement*> out;
    out.reserve(elements.size());
    for (const auto& e : elements) out.push_back(e.get());
    return out;
}

std::vector<UiElement*> UiPanel::getSelectedElements() const {
    std::vector<UiElement*> out;
    for (const auto& e : elements)
        if (e->selected) out.push_back(e.get());
    return out;
}

namespace {

template <class Kind>
void setSelectedIf(const std::vector<std::unique_ptr<UiElement>>& elements, const std::string& id, bool selected) {
    auto it = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e->id == id; });
    if (it == elements.end()) return;
    if (auto* element = dynamic_cast<Kind*>(it->get())) element->selected = selected;
}

}  // namespace

void UiPanel::setDisplaySelected(const std::string& id, bool selected) {
    setSelectedIf<UiDisplay>(elements, id, selected);
}

void UiPanel::setShapeSelected(const std::string& id, bool selected) {
    setSelectedIf<UiShape>(elements, id, selected);
}

glm::vec2 UiPanel::toCanvas(glm::vec2 window) const {
    return {(window.x - x) / zoom + pan.x, (window.y - y) / zoom + pan.y};
}

bool UiPanel::inside(glm::vec2 window) const {
    return x <= window.x && window.x <= x + width && y <= window.y && window.y <= y + height;
}

UiElement* UiPanel::hitPasses(glm::vec2 point) const {
    for (int pass = 0; pass <= 2; ++pass) {
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
            if ((*it)->layer != layer) continue;
            if (UiElement* r = (*it)->hit(point, zoom, pass)) return r;
        }
    }
    return nullptr;
}

UiElement* UiPanel::hitTest(glm::vec2 point, bool selectedFirst) const {
    if (selectedFirst) {
        for (UiElement* e : getSelectedElements()) {
            if (e->layer != layer) continue;
            if (UiElement* r = e->hit(point, zoom, -1)) return r;
        }
    }
    return hitPasses(point);
}

bool UiPanel::findNearestCorner(glm::vec3 start, glm::vec3 target, glm::vec3& out) const {
    if (!snapEnabled) return false;
    float best = 9999999.0f;
    glm::vec2 found(0, 0);
    for (const auto& e : elements) {
        for (const glm::vec3& q : e->getCorners()) {
            const float d = glm::length(glm::vec3(target.x - q.x, target.y - q.y, -q.z));
            const float s = glm::length(q - start);
            if (d > 0 && d < best && s > std::numeric_limits<float>::epsilon()) {
                best = d;
                found = {q.x, q.y};
            }
        }
    }
    if (6.0 / zoom > best) {
        out.x = found.x;
        out.y = found.y;
        return true;
    }
    return false;
}

bool UiPanel::hides(glm::vec2 low, glm::vec2 high) const {
    return high.x < pan.x || high.y < pan.y || low.x > pan.x + width / zoom || low.y > pan.y + height / zoom;
}

void UiPanel::update(ofEventArgs&) {
    for (const auto& e : elements) e->update();
}

void UiPanel::draw(ofEventArgs&) {
    // A window too small for the canvases gives them no size (the editor's
    // layout clamps at 0): nothing to show, and no view of zero extent.
    if (width <= 0 || height <= 0 || zoom <= 0) return;
    ofPushStyle();
    ofPushMatrix();
    ofSetLineWidth(2.0f);
    ofSetColor(51, 51, 51, 255);
    ofDrawLine(x, y, x + width, y);
    ofDrawLine(x + width, y, x + width, y + height);
    ofDrawLine(x + width, y + height, x, y + height);
    ofDrawLine(x, y + height, x, y);
    ofSetColor(0, 0, 0, 255);
    ofDrawRectangle(x, y, width, height);
    ofPopMatrix();
    ofPopStyle();

    auto renderer = ofGetCurrentRenderer();
    if (!renderer) return;
    renderer->pushView();
    renderer->matrixMode(OF_MATRIX_PROJECTION);
    // pan.y goes to the rectangle's top edge under the window's flipped
    // orientation, so canvas y grows downwards like window y.
    const glm::dmat4 projection = glm::ortho<double>(pan.x, pan.x + width / zoom, pan.y, pan.y + height / zoom, -1, 1);
    renderer->loadMatrix(glm::mat4(projection));
    renderer->matrixMode(OF_MATRIX_MODELVIEW);
    renderer->loadIdentityMatrix();
    renderer->viewport(x, y, width, height);
    // The shapes' pictures in the elements' order, then the handles and
    // outlines of all shapes over them, in the same order, a few hundred
    // shapes to a draw: a software renderer holds some memory per draw until
    // it has drawn the frame, so a canvas of many shapes must not cost a few
    // draws each, nor one draw whose vertices take hundreds of megabytes
    // (copied three times on their way). A selected shape's rings go over
    // what is collected up to it.
    std::vector<UiShape*> shapes;
    for (const auto& e : elements) {
        ofPushStyle();
        ofPushMatrix();
        if (auto* shape = dynamic_cast<UiShape*>(e.get())) {
            shape->drawPicture();
            shapes.push_back(shape);
        } else {
            e->draw(zoom);
        }
        ofPopMatrix();
        ofPopStyle();
    }
    overlay_.clear();
    for (UiShape* shape : shapes) {
        if (!shape->addOverlay(overlay_, zoom)) continue;
        if (shape->selected || overlay_.getNumVertices() >= kOverlayBatch) {
            overlay_.draw();
            overlay_.clear();
            shape->drawRings(zoom);  // nothing unless selected
        }
    }
    overlay_.draw();
    renderer->popView();
}

void UiPanel::onMousePressed(ofMouseEventArgs& args) {
    if (!inside(args)) {
        pressedInside = false;
        dragTargets.clear();
        return;
    }
    const glm::vec2 c = toCanvas(args);
    pressedInside = true;
    pressTime = clock();
    pressPos = c;

    UiElement* e = hitTest(c, true);
    if (!e) return;
    const std::vector<UiElement*> chosen = getSelectedElements();
    if (std::find(chosen.begin(), chosen.end(), e) == chosen.end() && onSelect) onSelect(e);
    dragTargets.clear();
    dragTargets[e] = c;
    ofLogNotice() << "hit:" << e->id;
}

void UiPanel::onMouseDragged(ofMouseEventArgs& args) {
    const glm::vec2 c = toCanvas(args);
    UiEventArgs drag(c, c - pressPos);
    glm::vec2 m(static_cast<float>(ofGetMouseX() - ofGetPreviousMouseX()),
                static_cast<float>(ofGetMouseY() - ofGetPreviousMouseY()));
    if (zoom != 0) m /= zoom;

    if (!dragTargets.empty()) {
        // The element may clear this canvas from a listener; work on a copy.
        const auto held = dragTargets;
        if (!dragging) {
            dragging = true;
            for (auto& [element, press] : held)
                if (dragTargets.count(element)) element->onDragStart(drag);
        }
        for (auto& [element, press] : held)
            if (dragTargets.count(element)) element->onDrag(drag);
    } else if (inside(args) && pressedInside) {
        pan -= m;
    }
}

void UiPanel::onMouseReleased(ofMouseEventArgs& args) {
    const glm::vec2 c = toCanvas(args);
    if (inside(args)) {
        const float dt = clock() - pressTime;
        const float dist = glm::length(c - pressPos);
        ofLogNotice() << dt << ":" << dist;
        if (static_cast<double>(dt) < 0.4 && dist < 10.0f) {
            UiElement* r = hitPasses(c);
            if (r && onSelect) onSelect(r);
        }
    }
    if (dragging) {
        dragging = false;
        UiEventArgs end(c, c - pressPos);
        const auto held = dragTargets;
        for (auto& [element, press] : held)
            if (dragTargets.count(element)) element->onDragEnd(end);
    }
    dragTargets.clear();
}
