/*
 * Draws an RGBA8 test frame in which every pixel follows from its position and a 24-bit frame
 * number, and checks a frame by drawing each pixel again. Both drawTestPicture and
 * checkTestPicture build pixels through pixel(), so what is drawn and what is expected cannot
 * drift apart.
 */
#include "TestPicture.h"

#include <cstddef>

namespace zbspout {
namespace {

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kBars[8] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                          {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

// Diagonal bars that move right by three pixels a frame, with a vertical
// ramp in green, so that neither a flip nor a shift looks the same.
void pixel(uint8_t* p, uint32_t x, uint32_t y, uint32_t f) {
    if (x == 0 && y == 0) {
        p[0] = uint8_t(f >> 16);
        p[1] = uint8_t(f >> 8);
        p[2] = uint8_t(f);
        p[3] = 255;
        return;
    }
    // Each bar is 16 steps of x + 2y + 3f wide. For example, x=5, y=3, f=10 gives 41/16 = 2, which
    // is bar {16,235,235}, and green becomes 235+3 = 238, wrapping mod 256.
    const Rgb& c = kBars[((uint64_t(x) + 2 * uint64_t(y) + 3 * uint64_t(f)) / 16) & 7];
    p[0] = c.r;
    p[1] = uint8_t(c.g + y);
    p[2] = c.b;
    p[3] = 255;
}

}  // namespace

void drawTestPicture(uint8_t* rgba, uint32_t width, uint32_t height, uint64_t frame) {
    // Keeps only what the first pixel's three bytes can hold.
    const uint32_t f = uint32_t(frame & 0xffffff);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) pixel(rgba + (std::size_t(y) * width + x) * 4, x, y, f);
}

bool checkTestPicture(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t* frame) {
    if (width == 0 || height == 0) return false;
    const uint32_t f = uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    // Written before the comparison, so it is set even when the check fails.
    if (frame) *frame = f;
    uint8_t expected[4];
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            pixel(expected, x, y, f);
            const uint8_t* p = rgba + (std::size_t(y) * width + x) * 4;
            if (p[0] != expected[0] || p[1] != expected[1] || p[2] != expected[2] || p[3] != expected[3])
                return false;
        }
    return true;
}

}  // namespace zbspout
