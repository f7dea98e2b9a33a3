/*
 * Meshes to and from XML, and edits to their corners. Quads and triangles write one "vertex" child
 * per corner and read those children back by position. A rectangle keeps x, y, width and height as
 * attributes of its own element. Each fromXml first builds a mesh with the file's id and default
 * corners, then overwrites whatever the file gives; createMeshFromXml picks the class by the
 * "type" attribute. Edits through MpQuad::setVertices and setRect recompute the homography of the
 * owning shape when the mesh has an owner.
 */
#include "mapping/MpMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <iostream>

#include "mapping/MpShape.h"
#include "ofLog.h"
#include "ofxXmlSettings.h"
#include "platform/platform.h"

namespace {

// Quads and triangles are written alike: id, type, then one vertex per corner.
void writeCorners(const MpMesh& mesh, ofxXmlSettings& xml, const std::string& tag) {
    // addTag gives the new element's index among its same-named siblings, so the attributes and
    // the pushTag land on this element even when the parent already holds others named `tag`.
    int which = xml.addTag(tag);
    xml.setAttribute(tag, "id", mesh.id, which);
    xml.setAttribute(tag, "type", mesh.getType(), which);
    xml.pushTag(tag, which);
    for (const glm::vec2& corner : mesh.getVertices()) {
        int v = xml.addTag("vertex");
        xml.setAttribute("vertex", "x", static_cast<double>(corner.x), v);
        xml.setAttribute("vertex", "y", static_cast<double>(corner.y), v);
    }
    // Returns to the parent, so the caller's current element is the same after the call as before
    // it.
    xml.popTag();
}

// Reads up to `count` vertex children of the first `tag` element;
// corners without a vertex element keep their defaults.
// Mesh coordinates are floats: a value that a float cannot hold reads as
// missing, like any other number that is not one.
float readCoordinate(ofxXmlSettings& xml, const std::string& tag, const char* attribute, int which = 0) {
    double value = xml.getAttribute(tag, attribute, 0.0, which);
    // A missing attribute reads as 0; NaN fails the comparison and infinity exceeds the float
    // range, so both become 0 as well.
    return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

std::string readId(ofxXmlSettings& xml, const std::string& tag) {
    // A mesh element without an id gets the id "default".
    return xml.getAttribute(tag, "id", std::string("default"));
}

void readCorners(ofxXmlSettings& xml, const std::string& tag, glm::vec2* corners, int count) {
    // Without a `tag` element nothing is pushed, and every corner keeps its default.
    if (!xml.pushTag(tag)) return;
    // Extra vertex elements are ignored; if a quad element holds only two, corners 2 and 3 keep
    // their defaults.
    int found = std::min(xml.getNumTags("vertex"), count);
    for (int i = 0; i < found; ++i) {
        corners[i] = glm::vec2(readCoordinate(xml, "vertex", "x", i), readCoordinate(xml, "vertex", "y", i));
    }
    xml.popTag();
}

void touchOwner(MpShape* owner) {
    // Meshes fresh from fromXml have no owner yet, so nothing is recomputed for them.
    if (owner) owner->updateHomography();
}

}  // namespace

MpMesh::MpMesh() : id(generateUuid()) {}

MpMesh::MpMesh(std::string id_) : id(std::move(id_)) {}

MpMesh::~MpMesh() { std::cout << "shape is destructed\n"; }

MpQuad::MpQuad() : MpQuad(generateUuid()) {}

MpQuad::MpQuad(std::string id_) : MpMesh(std::move(id_)), vertices{{30, 30}, {830, 30}, {830, 510}, {30, 510}} {}

MpQuad::~MpQuad() { std::cout << "destructor mpquad" << std::endl; }

std::vector<glm::vec2> MpQuad::getVertices() const { return {vertices, vertices + 4}; }

void MpQuad::toXml(ofxXmlSettings& xml, const std::string& tag) const { writeCorners(*this, xml, tag); }

void MpQuad::setVertices(const std::vector<glm::vec2>& points) {
    if (points.size() < 4) return;
    // Points past the fourth are ignored.
    std::copy(points.begin(), points.begin() + 4, vertices);
    touchOwner(owner);
}

MpQuad* MpQuad::fromXml(ofxXmlSettings& xml, const std::string& tag) {
    auto* quad = new MpQuad(readId(xml, tag));
    readCorners(xml, tag, quad->vertices, 4);
    return quad;
}

MpRect::MpRect() : MpRect(generateUuid()) {}

MpRect::MpRect(std::string id_) : MpMesh(std::move(id_)), x(40), y(40), width(800), height(480) {}

MpRect::~MpRect() { std::cout << "destructor MpRect" << std::endl; }

std::vector<glm::vec2> MpRect::getVertices() const {
    // Corners run top-left, top-right, bottom-right, bottom-left; the defaults give (40,40),
    // (840,40), (840,520) and (40,520).
    return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
}

void MpRect::toXml(ofxXmlSettings& xml, const std::string& tag) const {
    int which = xml.addTag(tag);
    xml.setAttribute(tag, "id", id, which);
    xml.setAttribute(tag, "type", getType(), which);
    xml.setAttribute(tag, "x", static_cast<double>(x), which);
    xml.setAttribute(tag, "y", static_cast<double>(y), which);
    xml.setAttribute(tag, "width", static_cast<double>(width), which);
    xml.setAttribute(tag, "height", static_cast<double>(height), which);
}

void MpRect::setRect(float newX, float newY, float newWidth, float newHeight) {
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    // Values are stored as given; a zero width or height makes the corners collapse, and
    // updateHomography then keeps its previous matrix.
    touchOwner(owner);
}

MpRect* MpRect::fromXml(ofxXmlSettings& xml, const std::string& tag) {
    auto* rect = new MpRect(readId(xml, tag));
    // A missing value is 0, not the default rectangle.
    rect->x = readCoordinate(xml, tag, "x");
    rect->y = readCoordinate(xml, tag, "y");
    rect->width = readCoordinate(xml, tag, "width");
    rect->height = readCoordinate(xml, tag, "height");
    return rect;
}

MpTriangle::MpTriangle() : MpTriangle(generateUuid()) {}

MpTriangle::MpTriangle(std::string id_) : MpMesh(std::move(id_)), vertices{{230, 30}, {430, 430}, {30, 430}} {}

MpTriangle::~MpTriangle() { std::cout << "destructor mptriangle" << std::endl; }

std::vector<glm::vec2> MpTriangle::getVertices() const { return {vertices, vertices + 3}; }

void MpTriangle::toXml(ofxXmlSettings& xml, const std::string& tag) const { writeCorners(*this, xml, tag); }

void MpTriangle::setVertices(const std::vector<glm::vec2>& points) {
    if (points.size() < 3) return;
    std::copy(points.begin(), points.begin() + 3, vertices);
}

MpTriangle* MpTriangle::fromXml(ofxXmlSettings& xml, const std::string& tag) {
    auto* triangle = new MpTriangle(readId(xml, tag));
    readCorners(xml, tag, triangle->vertices, 3);
    return triangle;
}

MpMesh* createMeshFromXml(ofxXmlSettings& xml, const std::string& tag) {
    // A missing element or attribute yields an empty type, which falls through to the warning.
    std::string type = xml.getAttribute(tag, "type", std::string());
    if (type == "triangle") return MpTriangle::fromXml(xml, tag);
    if (type == "quad") return MpQuad::fromXml(xml, tag);
    if (type == "rect") return MpRect::fromXml(xml, tag);
    ofLogWarning() << "invalid shape type:" << type;
    return nullptr;
}
