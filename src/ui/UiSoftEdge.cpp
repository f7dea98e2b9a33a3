#include "ui/UiSoftEdge.h"

#include <algorithm>

#include "mapping/MpMesh.h"
#include "mapping/MpShape.h"
#include "ofLog.h"

namespace {

struct Rect {
    float x, y, w, h;
};

// The length of the overlap of [a, a + la) and [b, b + lb); 0 when apart.
float overlap(float a, float la, float b, float lb) {
    const float lo = std::max(a, b);
    const float hi = std::min(a + la, b + lb);
    return lo < hi ? hi - lo : 0.0f;
}

enum Side { kTop, kBottom, kLeft, kRight, kSides };

// The side of i on which j lies, or kSides for none: the first test that
// holds decides.
Side sideOf(const Rect& i, const Rect& j, float ox, float oy) {
    if (i.y > j.y && j.y + j.h > i.y && i.x + i.w >= j.x && j.x + j.w >= i.x && ox > oy) return kTop;
    if (j.y > i.y && i.y + i.h > j.y && j.x + j.w >= i.x && i.x + i.w >= j.x && ox > oy) return kBottom;
    if (i.x > j.x && j.x + j.w > i.x && i.y + i.h >= j.y && j.y + j.h >= i.y && oy > ox) return kLeft;
    if (j.x > i.x && i.x + i.w > j.x && j.y + j.h >= i.y && i.y + i.h >= j.y && oy > ox) return kRight;
    return kSides;
}

struct Neighbour {
    float area = 0;
    bool found = false;
    float ox = 0, oy = 0;
};

}  // namespace

void autoSetupSoftEdge(const std::vector<MpShape*>& shapes) {
    // Only shapes whose input is a rectangle take part.
    std::vector<MpShape*> parts;
    std::vector<Rect> rects;
    for (MpShape* shape : shapes) {
        auto* rect = dynamic_cast<MpRect*>(shape->input.get());
        if (!rect) {
            ofLogWarning() << "auto setup skips shape " << shape->label << " (" << shape->id
                           << "): its input is not a rectangle";
            continue;
        }
        parts.push_back(shape);
        rects.push_back({rect->x, rect->y, rect->width, rect->height});
    }

    for (size_t i = 0; i < parts.size(); ++i) {
        const Rect& ri = rects[i];
        Neighbour best[kSides];
        for (size_t j = 0; j < parts.size(); ++j) {
            if (j == i) continue;
            const Rect& rj = rects[j];
            const float ox = overlap(ri.x, ri.w, rj.x, rj.w);
            const float oy = overlap(ri.y, ri.h, rj.y, rj.h);
            const float area = ox * oy;
            if (area <= 0) continue;
            const Side side = sideOf(ri, rj, ox, oy);
            if (side == kSides || area <= best[side].area) continue;
            best[side] = {area, true, ox, oy};
        }
        MpShape& s = *parts[i];
        s.softEdge = true;
        // A neighbour overlaps by a positive area, so the divisor is positive.
        auto set = [](const Neighbour& n, float band, float length, double& width, double& value) {
            width = n.found ? double(band / length) : 0.0;
            value = n.found ? 0.5 : 0.0;
        };
        set(best[kTop], best[kTop].oy, ri.h, s.topWidth, s.topValue);
        set(best[kBottom], best[kBottom].oy, ri.h, s.bottomWidth, s.bottomValue);
        set(best[kLeft], best[kLeft].ox, ri.w, s.leftWidth, s.leftValue);
        set(best[kRight], best[kRight].ox, ri.w, s.rightWidth, s.rightValue);
    }
}
