#include "mapping/MpShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "mapping/MpSource.h"

namespace {

void attach(std::shared_ptr<MpMesh>& slot, std::shared_ptr<MpMesh> mesh, MpShape* shape) {
    if (mesh)
        mesh->owner = shape;
    else if (slot)
        slot->owner = nullptr;
    slot = std::move(mesh);
}

void release(const std::shared_ptr<MpMesh>& mesh, const MpShape* shape) {
    if (mesh && mesh->owner == shape) mesh->owner = nullptr;
}

bool isMeshType(const std::shared_ptr<MpMesh>& mesh, const char* type) { return mesh && mesh->getType() == type; }

// Which output corner each input corner lands on.
const int* cornerOrder(int flipType) {
    static const int none[4] = {0, 1, 2, 3};
    static const int horizontal[4] = {1, 0, 3, 2};
    static const int vertical[4] = {3, 2, 1, 0};
    static const int both[4] = {2, 3, 0, 1};
    switch (flipType) {
        case MP_FLIP_HORIZONTAL: return horizontal;
        case MP_FLIP_VERTICAL: return vertical;
        case MP_FLIP_BOTH: return both;
        default: return none;
    }
}

// Whether the four corners collapse onto a point or a line, judged against
// the quad's own size: no homography maps a rectangle onto them, and the
// solver's answer for them is made of rounding errors (at canvas scale, a
// matrix that is far from singular and sends the picture across the whole
// output). Three corners lie on a line when the third is within a small
// fraction of the extent from the longest side of their triangle; two on
// one spot make every triangle holding them flat.
bool collapses(const std::vector<glm::vec2>& corners) {
    const float kFraction = 1e-3f;
    float extent = 0;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) return true;
        for (int j = i + 1; j < 4; ++j) extent = std::max(extent, glm::length(corners[j] - corners[i]));
    }
    if (!(extent > 0)) return true;
    for (int left = 0; left < 4; ++left) {
        glm::vec2 p[3];
        for (int i = 0, n = 0; i < 4; ++i)
            if (i != left) p[n++] = corners[i];
        const glm::vec2 u = p[1] - p[0], v = p[2] - p[0];
        const float twiceArea = std::abs(u.x * v.y - u.y * v.x);
        const float longest = std::max({glm::length(u), glm::length(v), glm::length(p[2] - p[1])});
        if (twiceArea < kFraction * extent * longest) return true;
    }
    return false;
}

}  // namespace

MpShape::MpShape() = default;

MpShape::~MpShape() {
    release(input, this);
    release(output, this);
}

void MpShape::setInput(std::shared_ptr<MpMesh> mesh) { attach(input, std::move(mesh), this); }
void MpShape::setOutput(std::shared_ptr<MpMesh> mesh) { attach(output, std::move(mesh), this); }

bool MpShape::meshesFitType() const {
    // A file may give a quad a four-corner quad as its input instead of a
    // rectangle: the homography maps any four corners onto four.
    if (type == "quad")
        return (isMeshType(input, "rect") || isMeshType(input, "quad")) && isMeshType(output, "quad");
    if (type == "triangle") return isMeshType(input, "triangle") && isMeshType(output, "triangle");
    return false;
}

void MpShape::updateHomography() {
    if (!isQuadType(*this) || !meshesFitType()) return;
    std::vector<glm::vec2> in = input->getVertices();
    std::vector<glm::vec2> out = output->getVertices();
    if (in.size() < 4 || out.size() < 4) return;
    if (collapses(in) || collapses(out)) return;

    const int* order = cornerOrder(flipType);
    std::vector<cv::Point2f> from, to;
    for (int i = 0; i < 4; ++i) {
        from.emplace_back(in[i].x, in[i].y);
        to.emplace_back(out[order[i]].x, out[order[i]].y);
    }
    // Four pairs determine the homography exactly, so solve for it directly:
    // RANSAC over four points reduces to this same solve (the results agree
    // to about 1e-13) at twelve times the cost, and this runs on every drag
    // step and for every quad of a file being opened.
    cv::Mat h = cv::getPerspectiveTransform(from, to);
    if (h.empty() || h.rows != 3 || h.cols != 3) return;

    // Corners that do not collapse always have a solution; a matrix too
    // large for a float is no use either, so keep the last good one.
    float e[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            e[r][c] = static_cast<float>(h.at<double>(r, c));
            if (!std::isfinite(e[r][c])) return;
        }
    // A homography maps a convex quad onto a convex one unless the line it
    // sends to infinity (w = 0) crosses the quad; onto folded or crossed
    // corners it must, and the part beyond that line is drawn out to the
    // window's edges. So the divisors at the four corners share one sign,
    // or the last good matrix stays.
    int positive = 0;
    for (const cv::Point2f& p : from)
        if (h.at<double>(2, 0) * p.x + h.at<double>(2, 1) * p.y + h.at<double>(2, 2) > 0) ++positive;
    if (positive != 0 && positive != 4) return;

    // glm is column-major: homography[column][row].
    const int slot[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) homography[slot[c]][slot[r]] = e[r][c];
    hasHomography = true;
}

bool isQuadType(const MpShape& shape) { return shape.type == "quad"; }
