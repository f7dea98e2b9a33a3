// Draws the editor's icons: the two mode buttons, each in the look of the
// mode that is off ("icon_A.png" Surface, "icon_B.png" Projector) and of the
// mode that is on ("icon_A02b.png", "icon_B02b.png"), and the add buttons of
// the panes ("icon_plus.png" display, "icon_sqare.png" quad,
// "icon_triangle.png" triangle). Writes RGBA PNGs into a folder.
//
//   make-icons FOLDER
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PngFile.h"

namespace {

struct Colour {
    // r, g and b are in 0 to 255 and a is in 0 to 1.
    double r, g, b, a;
};

using Inside = std::function<bool(double x, double y)>;

// A picture made of shapes painted in order, each pixel sampled 4 x 4 times.
class Icon {
public:
    explicit Icon(int size) : size_(size) {}
    int size() const { return size_; }

    // Layers are drawn in the order added, so a later shape covers an earlier one wherever both
    // contain a point.
    void paint(Inside inside, Colour c) { layers_.push_back({std::move(inside), c}); }

    // Each pixel is sampled on a 4 × 4 grid at sub-pixel centres. Each sample composites every
    // layer containing it, using "over" on a transparent start in premultiplied form, and the 16
    // results are summed.
    bool save(const std::string& path) const {
        constexpr int n = 4;
        std::vector<unsigned char> out(static_cast<size_t>(size_) * size_ * 4);
        for (int py = 0; py < size_; ++py)
            for (int px = 0; px < size_; ++px) {
                double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx) {
                        const double x = px + (sx + 0.5) / n, y = py + (sy + 0.5) / n;
                        double cr = 0, cg = 0, cb = 0, ca = 0;
                        for (const Layer& l : layers_) {
                            if (!l.inside(x, y)) continue;
                            const Colour& c = l.colour;
                            cr = c.r * c.a + cr * (1 - c.a);
                            cg = c.g * c.a + cg * (1 - c.a);
                            cb = c.b * c.a + cb * (1 - c.a);
                            // The alpha combines by the same "over" rule: one opaque layer gives
                            // 1, and a = 0.5 twice gives 0.75.
                            ca = c.a + ca * (1 - c.a);
                        }
                        r += cr, g += cg, b += cb, a += ca;
                    }
                unsigned char* p = &out[(static_cast<size_t>(py) * size_ + px) * 4];
                const double samples = n * n;
                auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 255.0))); };
                // Dividing the premultiplied sums by the alpha sum recovers straight colour. Where
                // no sample hit anything, the colour is 0.
                p[0] = a > 0 ? byte(r / a) : 0;
                p[1] = a > 0 ? byte(g / a) : 0;
                p[2] = a > 0 ? byte(b / a) : 0;
                // Alpha is the average coverage: 8 of 16 samples under an opaque layer give 255 ×
                // 8 / 16 = 127.5, which rounds to 128.
                p[3] = byte(255 * a / samples);
            }
        return tools::writePng(path.c_str(), size_, size_, 4, out.data());
    }

private:
    struct Layer {
        Inside inside;
        Colour colour;
    };
    int size_;
    std::vector<Layer> layers_;
};

struct Pt {
    double x, y;
};

double segmentDistance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Projects p onto the segment. A zero-length segment gives t = 0, which measures the distance
    // to a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Clamping t to 0..1 measures past either end from the end point, so strokes get round caps.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Shapes in pixels of the icon.
Inside roundRect(double x0, double y0, double x1, double y1, double radius) {
    return [=](double x, double y) {
        // Clamping the point into the rectangle shrunk by the radius gives the nearest inner
        // point. Keeping within the radius of it cuts off the corners as quarter circles and
        // leaves the sides straight.
        const double cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && std::hypot(x - cx, y - cy) <= radius;
    };
}
Inside stroke(std::vector<Pt> points, double width, bool closed) {
    return [=](double x, double y) {
        const size_t n = points.size();
        // An open stroke of n points draws n − 1 segments. A closed one adds the segment from the
        // last point back to the first through the modulo.
        for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
            if (segmentDistance({x, y}, points[i], points[(i + 1) % n]) <= width / 2) return true;
        return false;
    };
}
Inside disc(Pt c, double radius) { return [=](double x, double y) { return std::hypot(x - c.x, y - c.y) <= radius; }; }
Inside ring(Pt c, double radius, double width) {
    // A band `width` wide, centred on the circle of the given radius.
    return [=](double x, double y) { return std::abs(std::hypot(x - c.x, y - c.y) - radius) <= width / 2; };
}
// Text in the 5x7 dot font, centred on (cx, cy), each dot `dot` pixels.
Inside text(const std::string& s, double cx, double cy, double dot) {
    const double advance = 6 * dot;
    // Each character advances 6 dots, 5 for the glyph and 1 for the gap, and no gap follows the
    // last one. "SURFACE" at dot 2 is 7 × 12 − 2 = 82 pixels wide, so it starts at x 60 − 41 = 19.
    // The 7 rows are centred on cy.
    const double x0 = cx - (s.size() * advance - dot) / 2, y0 = cy - 3.5 * dot;
    return [=](double x, double y) {
        const int col = static_cast<int>(std::floor((x - x0) / dot)), row = static_cast<int>(std::floor((y - y0) / dot));
        if (col < 0 || row < 0 || row >= 7 || col >= static_cast<int>(s.size()) * 6) return false;
        const int ch = col / 6, bit = col % 6;
        // Column 5 of each 6 is the gap. Bit 4 is the left column, hence 16 >> bit.
        return bit < 5 && (tools::dotGlyph(s[ch])[row] & (16 >> bit));
    };
}

const Colour kTileOff{58, 58, 58, 1}, kInkOff{176, 176, 176, 1};
const Colour kTileOn{28, 148, 168, 1}, kInkOn{255, 255, 255, 1};
const Colour kPaneTile{84, 84, 84, 1}, kPaneInk{240, 240, 240, 1};

// Mode buttons: 120 pixels, twice the button's ordinary size, so that they
// stay sharp on the large screens where the kit doubles it.
constexpr double M = 120;

// The tile is inset 2 pixels on each side, with corners of radius 14.
void modeTile(Icon& icon, bool on) { icon.paint(roundRect(2, 2, M - 2, M - 2, 14), on ? kTileOn : kTileOff); }

// Surface: a warped quad with its mid lines and corner handles.
Icon surface(bool on) {
    Icon icon(static_cast<int>(M));
    modeTile(icon, on);
    const Colour ink = on ? kInkOn : kInkOff;
    // The four corners of the warped quad. The mid lines join the midpoints of opposite sides.
    const Pt a{28, 30}, b{94, 20}, c{88, 76}, d{32, 82};
    auto mid = [](Pt p, Pt q) { return Pt{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
    icon.paint(stroke({mid(a, b), mid(d, c)}, 2.5, false), ink);
    icon.paint(stroke({mid(a, d), mid(b, c)}, 2.5, false), ink);
    icon.paint(stroke({a, b, c, d}, 5, true), ink);
    for (Pt p : {a, b, c, d}) icon.paint(disc(p, 6), ink);
    // At dot 2 the label is 82 pixels wide and its 14 rows are centred at y 103, below the
    // drawing.
    icon.paint(text("SURFACE", M / 2, 103, 2), ink);
    return icon;
}

// Projector: a body with its lens and the beam to a screen.
Icon projector(bool on) {
    Icon icon(static_cast<int>(M));
    modeTile(icon, on);
    const Colour ink = on ? kInkOn : kInkOff;
    // The body outline. The lens ring at (45, 57) sits inside it.
    icon.paint(stroke({{16, 42}, {58, 42}, {58, 72}, {16, 72}}, 5, true), ink);
    icon.paint(ring({45, 57}, 8, 4), ink);
    // The two beam lines fan out from the body's right edge to the screen line at x 104.
    icon.paint(stroke({{58, 48}, {102, 22}}, 3, false), ink);
    icon.paint(stroke({{58, 66}, {102, 88}}, 3, false), ink);
    icon.paint(stroke({{104, 20}, {104, 90}}, 5, false), ink);
    // "PROJECTOR" is 9 × 12 − 2 = 106 pixels wide, starting at x 7, inside the tile's 2-pixel
    // inset.
    icon.paint(text("PROJECTOR", M / 2, 103, 2), ink);
    return icon;
}

// Pane buttons: 80 pixels, twice their 40-pixel buttons.
constexpr double P = 80;

// Every pane button shares this tile. The symbol is painted over it by the caller's function.
Icon paneIcon(const std::function<void(Icon&)>& symbol) {
    Icon icon(static_cast<int>(P));
    icon.paint(roundRect(2, 2, P - 2, P - 2, 10), kPaneTile);
    symbol(icon);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 is for wrong usage, 1 is for a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    struct Out {
        const char* name;
        Icon icon;
    };
    // All icons are drawn into memory before FreeImage is set up. Only saving needs it.
    const Out icons[] = {
        {"icon_A.png", surface(false)},
        {"icon_A02b.png", surface(true)},
        {"icon_B.png", projector(false)},
        {"icon_B02b.png", projector(true)},
        {"icon_plus.png", paneIcon([](Icon& i) {
             i.paint(stroke({{P / 2, 18}, {P / 2, P - 18}}, 8, false), kPaneInk);
             i.paint(stroke({{18, P / 2}, {P - 18, P / 2}}, 8, false), kPaneInk);
         })},
        {"icon_sqare.png", paneIcon([](Icon& i) {
             i.paint(stroke({{20, 20}, {P - 20, 20}, {P - 20, P - 20}, {20, P - 20}}, 6, true), kPaneInk);
         })},
        {"icon_triangle.png", paneIcon([](Icon& i) {
             i.paint(stroke({{P / 2, 18}, {P - 17, P - 22}, {17, P - 22}}, 6, true), kPaneInk);
         })},
    };
    FreeImage_Initialise();
    int status = 0;
    // A failed write doesn't stop the loop, so every icon is still tried and the status records
    // any failure.
    for (const Out& o : icons) {
        if (!o.icon.save(folder + o.name)) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), o.name);
            status = 1;
        }
    }
    FreeImage_DeInitialise();
    return status;
}
