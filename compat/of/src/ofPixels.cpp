/*
 * Keeps an image as one row-major vector of interleaved bytes, channels_ bytes per pixel, with the
 * sizes kept beside it. allocate zero-fills it, setFromPixels allocates and then copies, and
 * getColor and setColor reach a pixel at (y * width + x) * channels.
 */
#include "ofPixels.h"

#include <cassert>

void ofPixels::allocate(std::size_t width, std::size_t height, std::size_t channels) {
    assert(channels >= 1 && channels <= 4 && "ofPixels holds 1 to 4 channels");
    // A zero side leaves every size at 0 rather than stale dimensions over an empty buffer.
    if (width == 0 || height == 0) {
        clear();
        return;
    }
    data_.assign(width * height * channels, 0);
    width_ = width;
    height_ = height;
    channels_ = channels;
}

void ofPixels::setFromPixels(const unsigned char* data, std::size_t width, std::size_t height,
                             std::size_t channels) {
    allocate(width, height, channels);
    // Reads exactly width * height * channels bytes from data.
    if (!data_.empty()) data_.assign(data, data + data_.size());
}

void ofPixels::clear() {
    data_.clear();
    // Gives the memory back, not just the size.
    data_.shrink_to_fit();
    width_ = height_ = channels_ = 0;
}

ofColor ofPixels::getColor(std::size_t x, std::size_t y) const {
    assert(x < width_ && y < height_ && "ofPixels::getColor outside the image");
    // Example: pixel (1, 2) of a 4-wide RGB image starts at (2 * 4 + 1) * 3 = 27.
    const unsigned char* p = data_.data() + (y * width_ + x) * channels_;
    switch (channels_) {
        case 1: return ofColor(p[0]);
        case 2: return ofColor(p[0], p[1]);
        case 3: return ofColor(p[0], p[1], p[2]);
        default: return ofColor(p[0], p[1], p[2], p[3]);
    }
}

void ofPixels::setColor(std::size_t x, std::size_t y, const ofColor& color) {
    assert(x < width_ && y < height_ && "ofPixels::setColor outside the image");
    unsigned char* p = data_.data() + (y * width_ + x) * channels_;
    switch (channels_) {
        case 1: p[0] = color.r; break;
        // Two channels hold grey then alpha.
        case 2: p[0] = color.r; p[1] = color.a; break;
        case 3: p[0] = color.r; p[1] = color.g; p[2] = color.b; break;
        default: p[0] = color.r; p[1] = color.g; p[2] = color.b; p[3] = color.a; break;
    }
}
