// Draws the built-in test pattern: a grid every 60 pixels, a circle and
// cross at the centre, corner marks, colour bars, a grey ramp and the
// picture's size written in the middle. Writes a PNG.
//
//   make-test-pattern OUT.png [WIDTH HEIGHT]
#include <FreeImage.h>

#include "PngFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgb {  // laid out as the PNG writer reads a row
    unsigned char r, g, b;
};
static_assert(sizeof(Rgb) == 3);

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h, Rgb{24, 24, 24}) {}

    void set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) pixels_[static_cast<size_t>(y) * w_ + x] = c;
    }
    void fill(int x0, int y0, int w, int h, Rgb c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, c);
    }
    void ring(int cx, int cy, int radius, int thickness, Rgb c) {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                double d = std::hypot(x - cx, y - cy);
                if (d <= radius && d > radius - thickness) set(x, y, c);
            }
    }
    // Text in a 5x7 dot font, each dot `scale` pixels wide, centred on (cx, cy).
    void text(const std::string& s, int cx, int cy, int scale, Rgb c);

    bool savePng(const char* path) const {
        return tools::writePng(path, w_, h_, 3, reinterpret_cast<const unsigned char*>(pixels_.data()));
    }

    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<Rgb> pixels_;
};

void Canvas::text(const std::string& s, int cx, int cy, int scale, Rgb c) {
    int advance = 6 * scale;
    int x0 = cx - static_cast<int>(s.size()) * advance / 2;
    int y0 = cy - 7 * scale / 2;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char* rows = tools::dotGlyph(s[i]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (rows[row] & (16 >> col)) fill(x0 + static_cast<int>(i) * advance + col * scale, y0 + row * scale, scale, scale, c);
    }
}

void draw(Canvas& p) {
    const int w = p.width(), h = p.height();
    const Rgb white{235, 235, 235}, grid{90, 90, 90}, red{220, 40, 40};
    for (int x = 0; x < w; x += 60) p.fill(x, 0, 2, h, grid);
    for (int y = 0; y < h; y += 60) p.fill(0, y, w, 2, grid);

    // Colour bars across the upper middle, a grey ramp below them.
    const Rgb bars[] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                        {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
    int barW = w / 2 / 7, barX = w / 4, barY = h / 6;
    for (int i = 0; i < 7; ++i) p.fill(barX + i * barW, barY, barW, h / 8, bars[i]);
    for (int x = 0; x < barW * 7; ++x) {
        auto v = static_cast<unsigned char>(255 * x / (barW * 7 - 1));
        p.fill(barX + x, barY + h / 8, 1, h / 20, {v, v, v});
    }

    // Centre circle and cross, so a warp shows at once.
    int r = std::min(w, h) * 2 / 5;
    p.ring(w / 2, h / 2, r, 4, white);
    p.fill(w / 2 - r, h / 2 - 1, 2 * r, 3, white);
    p.fill(w / 2 - 1, h / 2 - r, 3, 2 * r, white);

    // Corner marks: an L in each corner, top-left red so the orientation can
    // be read even when the picture is flipped.
    int arm = std::min(w, h) / 8, t = 8;
    auto corner = [&](int x, int y, int dx, int dy, Rgb c) {
        p.fill(dx > 0 ? x : x - arm, dy > 0 ? y : y - t, arm, t, c);
        p.fill(dx > 0 ? x : x - t, dy > 0 ? y : y - arm, t, arm, c);
    };
    corner(0, 0, 1, 1, red);
    corner(w, 0, -1, 1, white);
    corner(w, h, -1, -1, white);
    corner(0, h, 1, -1, white);

    std::string size = std::to_string(w) + "x" + std::to_string(h);
    p.fill(w / 2 - 6 * 10 * static_cast<int>(size.size()) / 2 - 20, h * 2 / 3 - 55, 6 * 10 * static_cast<int>(size.size()) + 40, 110, {0, 0, 0});
    p.text(size, w / 2, h * 2 / 3, 10, white);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUT.png [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    int w = argc == 4 ? std::atoi(argv[2]) : 1920;
    int h = argc == 4 ? std::atoi(argv[3]) : 1080;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) {
        std::fprintf(stderr, "size must be from 64 to 16384 pixels each way\n");
        return 2;
    }
    FreeImage_Initialise();
    Canvas canvas(w, h);
    draw(canvas);
    bool ok = canvas.savePng(argv[1]);
    FreeImage_DeInitialise();
    if (!ok) std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
