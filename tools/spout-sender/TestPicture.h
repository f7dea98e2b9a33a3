// The moving test picture of zb-spout-sender, and its check.
//
// Every pixel of frame n follows from n, and the first pixel carries n (its
// low 24 bits in red, green, blue), so a receiver can tell from the pixels
// alone whether a frame arrived whole, in order and the right way up: a frame
// torn between two writes, flipped or shifted fails the check.
#pragma once

#include <cstdint>

namespace zbspout {

// Fills width*height RGBA8 pixels, top row first.
void drawTestPicture(uint8_t* rgba, uint32_t width, uint32_t height, uint64_t frame);

// True when rgba is exactly the test picture of the frame number it carries;
// that number (mod 2^24) goes to *frame.
bool checkTestPicture(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t* frame = nullptr);

}  // namespace zbspout
