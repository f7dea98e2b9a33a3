// One mapped surface: a region of a source (input mesh) placed on the output
// canvas (output mesh), with flip, soft-edge values and, for quads, the
// homography between the two.
//
// A plain record: the file reader, the media pool, the output windows and the
// editor read and write the fields directly. The creator sets type, id and
// label and attaches the meshes with setInput/setOutput.
#pragma once

#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "mapping/MpMesh.h"

class MpSource;

// Values of MpShape::flipType. Quads honour all four; triangles only
// horizontal. Any other number draws unflipped.
enum MpFlipType : int {
    MP_FLIP_NONE = 0,
    MP_FLIP_HORIZONTAL = 1,
    MP_FLIP_VERTICAL = 2,
    MP_FLIP_BOTH = 3,
};

class MpShape {
public:
    MpShape();
    // Clears the owner pointer of the meshes that still name this shape.
    ~MpShape();
    MpShape(const MpShape&) = delete;
    MpShape& operator=(const MpShape&) = delete;

    // Attach a mesh and become its owner; an empty pointer detaches the
    // current mesh and clears its owner. The homography is not recomputed.
    void setInput(std::shared_ptr<MpMesh> mesh);
    void setOutput(std::shared_ptr<MpMesh> mesh);

    // Whether the meshes are what the type needs: a quad has an MpRect input
    // (or, as a file may have it, an MpQuad one: any four corners) and an
    // MpQuad output, a triangle MpTriangle for both. A shape read from
    // a hand-edited file may not fit; it is kept (and saved) as read, but
    // nothing draws, edits or measures its meshes.
    bool meshesFitType() const;

    // Recomputes `homography` from the corners of a quad shape whose meshes
    // fit, choosing the corner order by flipType. Keeps the previous matrix
    // when there is none: when the input or the output corners collapse onto
    // a point or a line (within a thousandth of the quad's extent), are not
    // finite, or one set is folded or crossed where the other is not (no
    // homography maps one onto the other without sending part of the quad
    // through infinity).
    void updateHomography();
    glm::mat4 getHomography() const { return homography; }

    std::string type;
    std::string id;
    std::string label;
    std::shared_ptr<MpSource> source;
    int flipType = MP_FLIP_NONE;
    bool softEdge = false;
    double topWidth = 0, topValue = 0;
    double bottomWidth = 0, bottomValue = 0;
    double rightWidth = 0, rightValue = 0;
    double leftWidth = 0, leftValue = 0;
    std::shared_ptr<MpMesh> input;
    std::shared_ptr<MpMesh> output;
    // Column-major; the 3x3 homography H sits in rows and columns 0, 1 and 3
    // so that (x, y, 0, 1) maps to H(x, y, 1) with z kept and w the divisor.
    glm::mat4 homography{1.0f};
    // Set by the first updateHomography that finds a matrix. A quad without
    // one (its corners collapsed, folded or crossed since it was made) is not
    // drawn.
    bool hasHomography = false;
};

// True when the type is exactly "quad".
bool isQuadType(const MpShape& shape);
