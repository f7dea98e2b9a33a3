// Meshes: the corners of a shape's input region (source pixels, origin at the
// top-left) and of its output region (canvas pixels).
//
// A quad shape has an MpRect input and an MpQuad output; a triangle shape has
// MpTriangle for both. Corners are in the order top-left, top-right,
// bottom-right, bottom-left (clockwise with y down) for the four-cornered
// meshes. Meshes live in shared pointers held by their shape and by the
// model's mesh map; `owner` is a plain back pointer, valid while the shape
// lives (the shape clears it when it dies).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

class MpShape;
class ofxXmlSettings;

class MpMesh {
public:
    MpMesh();
    // Takes the given id instead of a new one (meshes read from a file).
    explicit MpMesh(std::string id);
    virtual ~MpMesh();

    virtual std::vector<glm::vec2> getVertices() const = 0;
    virtual std::string getType() const = 0;
    // Appends this mesh as a child element named `tag` of the document's
    // current element.
    virtual void toXml(ofxXmlSettings& xml, const std::string& tag) const = 0;

    std::string id;
    MpShape* owner = nullptr;

protected:
    MpMesh(const MpMesh&) = default;
    MpMesh& operator=(const MpMesh&) = default;
};

// Four free corners; the output of a quad shape.
class MpQuad : public MpMesh {
public:
    MpQuad();
    explicit MpQuad(std::string id);
    ~MpQuad() override;

    std::vector<glm::vec2> getVertices() const override;
    std::string getType() const override { return "quad"; }
    void toXml(ofxXmlSettings& xml, const std::string& tag) const override;

    // Takes the first four points and recomputes the owner's homography.
    // Fewer than four points change nothing.
    void setVertices(const std::vector<glm::vec2>& points);

    // Reads the first child element named `tag` of the current element.
    static MpQuad* fromXml(ofxXmlSettings& xml, const std::string& tag);

    glm::vec2 vertices[4];
};

// An axis-aligned rectangle; the input of a quad shape. Width and height may
// be negative: nothing is normalised.
class MpRect : public MpMesh {
public:
    MpRect();
    explicit MpRect(std::string id);
    ~MpRect() override;

    std::vector<glm::vec2> getVertices() const override;
    std::string getType() const override { return "rect"; }
    void toXml(ofxXmlSettings& xml, const std::string& tag) const override;

    // Sets the rectangle and recomputes the owner's homography.
    void setRect(float x, float y, float width, float height);

    static MpRect* fromXml(ofxXmlSettings& xml, const std::string& tag);

    float x;
    float y;
    float width;
    float height;
};

// Three corners; input and output of a triangle shape, mapped corner to
// corner without a homography.
class MpTriangle : public MpMesh {
public:
    MpTriangle();
    explicit MpTriangle(std::string id);
    ~MpTriangle() override;

    std::vector<glm::vec2> getVertices() const override;
    std::string getType() const override { return "triangle"; }
    void toXml(ofxXmlSettings& xml, const std::string& tag) const override;

    // Takes the first three points; fewer change nothing.
    void setVertices(const std::vector<glm::vec2>& points);

    static MpTriangle* fromXml(ofxXmlSettings& xml, const std::string& tag);

    glm::vec2 vertices[3];
};

// Builds the mesh described by the first child element named `tag` ("input"
// or "output") of the current element (a shape), by its "type" attribute.
// Returns null, with the warning "invalid shape type:<type>", for a missing
// element or an unknown type. The caller owns the result.
MpMesh* createMeshFromXml(ofxXmlSettings& xml, const std::string& tag);
