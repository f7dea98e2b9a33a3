/*
 * Converts mesh primitive modes to GL enums and gives indexed access to a mesh's vertex, color,
 * texture-coordinate and index arrays. Drawing is handed to the renderer returned by
 * requireRenderer.
 */
#include "ofMesh.h"

#include <cassert>

#include "glContext.h"
#include "ofGLProgrammableRenderer.h"

GLenum ofGetGLPrimitiveMode(ofPrimitiveMode mode) {
    switch (mode) {
        case OF_PRIMITIVE_TRIANGLES: return GL_TRIANGLES;
        case OF_PRIMITIVE_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
        case OF_PRIMITIVE_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
        case OF_PRIMITIVE_LINES: return GL_LINES;
        case OF_PRIMITIVE_LINE_STRIP: return GL_LINE_STRIP;
        case OF_PRIMITIVE_LINE_LOOP: return GL_LINE_LOOP;
        case OF_PRIMITIVE_POINTS: return GL_POINTS;
    }
    // Reached only for a value not listed above; such a value draws as triangles.
    return GL_TRIANGLES;
}

glm::vec3 ofMesh::getVertex(size_t i) const {
    // The bounds check is an assert, so it disappears in builds that define NDEBUG.
    assert(i < vertices_.size());
    return vertices_[i];
}

void ofMesh::setVertex(size_t i, const glm::vec3& v) {
    assert(i < vertices_.size());
    vertices_[i] = v;
}

glm::vec2 ofMesh::getTexCoord(size_t i) const {
    assert(i < texCoords_.size());
    return texCoords_[i];
}

void ofMesh::setTexCoord(size_t i, const glm::vec2& t) {
    assert(i < texCoords_.size());
    texCoords_[i] = t;
}

ofFloatColor ofMesh::getColor(size_t i) const {
    assert(i < colors_.size());
    return colors_[i];
}

void ofMesh::setColor(size_t i, const ofFloatColor& c) {
    assert(i < colors_.size());
    colors_[i] = c;
}

ofIndexType ofMesh::getIndex(size_t i) const {
    assert(i < indices_.size());
    return indices_[i];
}

// Empties all five arrays together, so their counts stay in step.
void ofMesh::clear() {
    vertices_.clear();
    colors_.clear();
    texCoords_.clear();
    normals_.clear();
    indices_.clear();
}

void ofMesh::draw(ofPolyRenderMode renderMode) const {
    // Nothing is drawn when there is no renderer.
    if (auto* r = ofgl::requireRenderer("ofMesh::draw")) r->draw(*this, renderMode);
}
