// ofMesh: vertices with optional colours, texture coordinates, normals and
// indices, drawn by the current window's renderer.
//
// Provides:
//   ofPrimitiveMode: OF_PRIMITIVE_TRIANGLES, _TRIANGLE_STRIP, _TRIANGLE_FAN,
//     _LINES, _LINE_STRIP, _LINE_LOOP, _POINTS
//   ofPolyRenderMode: OF_MESH_POINTS, OF_MESH_WIREFRAME, OF_MESH_FILL
//   ofIndexType (GLuint)
//   ofMesh: setMode/getMode; add/get/set of vertices (glm::vec3), colours
//     (ofFloatColor), texture coordinates (glm::vec2), normals (glm::vec3) and
//     indices; addTriangle; getNum*; has*; clear*; draw(), draw(renderMode),
//     drawWireframe(), drawVertices()
// Leaves out: enabling and disabling attributes (an attribute is used when the
//   mesh has one per vertex), mesh files, primitives (ofMesh::plane, ...),
//   merging and smoothing, vertex buffer objects kept between draws (ofVboMesh).
//
// An attribute takes part in a draw when the mesh has exactly one value per
// vertex; a vertex colour replaces the current colour. Without indices the
// vertices are drawn in order. Drawing uploads the mesh each time: meshes are
// small here and built per draw.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ofColor.h"
#include "ofGLUtils.h"

enum ofPrimitiveMode {
    OF_PRIMITIVE_TRIANGLES,
    OF_PRIMITIVE_TRIANGLE_STRIP,
    OF_PRIMITIVE_TRIANGLE_FAN,
    OF_PRIMITIVE_LINES,
    OF_PRIMITIVE_LINE_STRIP,
    OF_PRIMITIVE_LINE_LOOP,
    OF_PRIMITIVE_POINTS
};

enum ofPolyRenderMode { OF_MESH_POINTS, OF_MESH_WIREFRAME, OF_MESH_FILL };

using ofIndexType = GLuint;

GLenum ofGetGLPrimitiveMode(ofPrimitiveMode mode);

class ofMesh {
public:
    ofMesh() = default;
    explicit ofMesh(ofPrimitiveMode mode, const std::vector<glm::vec3>& vertices = {})
        : mode_(mode), vertices_(vertices) {}

    void setMode(ofPrimitiveMode mode) { mode_ = mode; }
    ofPrimitiveMode getMode() const { return mode_; }

    void addVertex(const glm::vec3& v) { vertices_.push_back(v); }
    void addVertices(const std::vector<glm::vec3>& v) { vertices_.insert(vertices_.end(), v.begin(), v.end()); }
    void addColor(const ofFloatColor& c) { colors_.push_back(c); }
    void addColors(const std::vector<ofFloatColor>& c) { colors_.insert(colors_.end(), c.begin(), c.end()); }
    void addTexCoord(const glm::vec2& t) { texCoords_.push_back(t); }
    void addTexCoords(const std::vector<glm::vec2>& t) { texCoords_.insert(texCoords_.end(), t.begin(), t.end()); }
    void addNormal(const glm::vec3& n) { normals_.push_back(n); }
    void addIndex(ofIndexType i) { indices_.push_back(i); }
    void addIndices(const std::vector<ofIndexType>& i) { indices_.insert(indices_.end(), i.begin(), i.end()); }
    void addTriangle(ofIndexType a, ofIndexType b, ofIndexType c) { indices_.insert(indices_.end(), {a, b, c}); }

    // Index bounds are the caller's to keep (asserted).
    glm::vec3 getVertex(size_t i) const;
    void setVertex(size_t i, const glm::vec3& v);
    glm::vec2 getTexCoord(size_t i) const;
    void setTexCoord(size_t i, const glm::vec2& t);
    ofFloatColor getColor(size_t i) const;
    void setColor(size_t i, const ofFloatColor& c);
    ofIndexType getIndex(size_t i) const;

    std::vector<glm::vec3>& getVertices() { return vertices_; }
    const std::vector<glm::vec3>& getVertices() const { return vertices_; }
    std::vector<ofFloatColor>& getColors() { return colors_; }
    const std::vector<ofFloatColor>& getColors() const { return colors_; }
    std::vector<glm::vec2>& getTexCoords() { return texCoords_; }
    const std::vector<glm::vec2>& getTexCoords() const { return texCoords_; }
    std::vector<glm::vec3>& getNormals() { return normals_; }
    const std::vector<glm::vec3>& getNormals() const { return normals_; }
    std::vector<ofIndexType>& getIndices() { return indices_; }
    const std::vector<ofIndexType>& getIndices() const { return indices_; }

    size_t getNumVertices() const { return vertices_.size(); }
    size_t getNumColors() const { return colors_.size(); }
    size_t getNumTexCoords() const { return texCoords_.size(); }
    size_t getNumNormals() const { return normals_.size(); }
    size_t getNumIndices() const { return indices_.size(); }
    bool hasVertices() const { return !vertices_.empty(); }
    bool hasColors() const { return !colors_.empty(); }
    bool hasTexCoords() const { return !texCoords_.empty(); }
    bool hasNormals() const { return !normals_.empty(); }
    bool hasIndices() const { return !indices_.empty(); }

    void clear();
    void clearVertices() { vertices_.clear(); }
    void clearColors() { colors_.clear(); }
    void clearTexCoords() { texCoords_.clear(); }
    void clearNormals() { normals_.clear(); }
    void clearIndices() { indices_.clear(); }

    // Needs a window (ofCreateWindow) current. Indices past the last vertex
    // make the draw skip the mesh with an error instead of reading past it.
    void draw() const { draw(OF_MESH_FILL); }
    void draw(ofPolyRenderMode renderMode) const;
    void drawWireframe() const { draw(OF_MESH_WIREFRAME); }
    void drawVertices() const { draw(OF_MESH_POINTS); }

private:
    ofPrimitiveMode mode_ = OF_PRIMITIVE_TRIANGLES;
    std::vector<glm::vec3> vertices_;
    std::vector<ofFloatColor> colors_;
    std::vector<glm::vec2> texCoords_;
    std::vector<glm::vec3> normals_;
    std::vector<ofIndexType> indices_;
};
