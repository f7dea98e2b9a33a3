// Shape elements: one mesh of a shape on a canvas, with a corner handle
// (UiPoint) per corner.
//
//   UiShape     base: the handles, their drag and move, the drawing of the
//               source texture, handles and outline
//   UiQuad      four corners; optionally kept an axis-aligned rectangle
//   UiTriangle  three corners
//
// A shape element owns its handles. The handles answer the hit test before
// the body (handles in pass 0, the body in pass 1). A drag of the body moves
// every handle by the drag's delta from where it was when the drag started,
// without snapping; a drag of a handle is the handle's own (UiPoint), and the
// shape follows through its `changed` listener on each handle. Either way the
// shape notifies its `changed` once per edit; the handles' own `changed` is
// not passed on otherwise.
//
// The canvas wiring sets `mesh`, `pool` and `textured` after creating the
// element. An element whose mesh belongs to a shape whose meshes do not fit
// the shape's type (a hand-edited file) shows only its outline and handles:
// it is not drawn textured, its handles cannot be picked, and its body can be
// picked (so that the shape can be selected) but not dragged or moved. A
// shape without a source is simply not drawn textured.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ofMesh.h"
#include "ui/UiElement.h"

class MpMesh;

class UiShape : public UiElement {
public:
    explicit UiShape(std::string id);
    ~UiShape() override = default;

    // Source texture through MpMediaPool::drawShape when `textured`, handles
    // in the shape's colours (red, blue, yellow, green), then the outline:
    // white, or (0, 128, 255) with rings of 12 window pixels around the
    // handles when selected. That is drawPicture, addOverlay drawn, then
    // drawRings; a canvas calls the three itself, so that the overlays of
    // all its shapes go to the driver in one draw.
    void draw(float zoom) override;
    // The source texture alone, when `textured`.
    void drawPicture();
    // Appends the handles and then the outline to `overlay` as triangles
    // with vertex colours (mode OF_PRIMITIVE_TRIANGLES); false, with nothing
    // appended, for a shape wholly outside its canvas's view.
    bool addOverlay(ofMesh& overlay, float zoom) const;
    // The selection rings, when selected and in view.
    void drawRings(float zoom) const;
    // Handles first, in order, then the body.
    UiElement* hit(glm::vec2 point, float zoom, int pass) override;
    void onDragStart(UiEventArgs& args) override;
    void onDrag(UiEventArgs& args) override;
    void onDragEnd(UiEventArgs& args) override;
    void moveBy(float dx, float dy) override;
    void setPanel(UiPanel* canvas) override;
    // The handles' `start` positions.
    std::vector<glm::vec3> getCorners() const override;

    // False when the mesh shown belongs to a shape whose meshes do not fit its
    // type, or has another number of corners than this element.
    bool isEditable() const;

    bool textured = false;
    MpMesh* mesh = nullptr;       // not owning
    MpMediaPool* pool = nullptr;  // not owning
    std::vector<std::unique_ptr<UiPoint>> points;
    std::vector<glm::vec3> savedCorners;  // handle positions at the last drag start or end

protected:
    // Creates the handles at (x0, y0, x1, y1, ...), listens to their
    // `changed` and computes the edges.
    void init(const std::vector<float>& corners);
    // Recomputes the edge vectors from the handle positions.
    virtual void updateEdges() = 0;
    // Listener of every handle's `changed` (sender: the handle).
    virtual void onPointChanged(const void* sender);

private:
    void moveAllTo(const std::vector<glm::vec3>& corners, glm::vec2 delta);
    // Whether the handles, outline or rings can show in the canvas's view.
    bool seen(float zoom) const;

    // Filled anew in every draw of the element by itself; kept so that its
    // storage is reused.
    ofMesh handleMesh;
};

class UiQuad : public UiShape {
public:
    UiQuad(std::string id, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

    // The triangles p0 p1 p2 and p0 p2 p3, each without a margin of one tenth
    // (in weight) along the quad's four outer edges; none along the diagonal
    // p0-p2. A quad whose corners lie on one line is never hit by its body.
    bool contains(glm::vec2 point, float zoom) const override;

    // Keeps the quad an axis-aligned rectangle with p0..p3 its top-left,
    // top-right, bottom-right and bottom-left corners: a moved handle moves
    // its two neighbours (the input rectangle of a quad shape).
    bool rectMode = false;
    glm::vec2 edge1{0, 0}, edge2{0, 0}, edge3{0, 0};        // p1, p2, p3 minus p0
    glm::vec2 normal1{0, 0}, normal2{0, 0}, normal3{0, 0};  // (e.x, e.y) turned to (e.y, -e.x)

protected:
    void updateEdges() override;
    void onPointChanged(const void* sender) override;
};

class UiTriangle : public UiShape {
public:
    UiTriangle(std::string id, float x0, float y0, float x1, float y1, float x2, float y2);

    // Without a margin of one tenth (in weight) along all three edges.
    bool contains(glm::vec2 point, float zoom) const override;

    glm::vec2 edge1{0, 0}, edge2{0, 0};
    glm::vec2 normal1{0, 0}, normal2{0, 0};

protected:
    void updateEdges() override;
};
