// ofPixels: an image in main memory, 8 bits per channel.
//
// Provides:
//   allocate(width, height, channels), setFromPixels(data, width, height, channels), clear()
//   isAllocated(), getWidth(), getHeight(), getNumChannels(), getTotalBytes()
//   getData() (interleaved channels, rows top to bottom, no padding)
//   getColor(x, y), setColor(x, y, color)
// Leaves out: pixel formats other than 1-4 interleaved 8-bit channels
//   (images are loaded as 4-channel RGBA), float and 16-bit pixels, crop,
//   resize, mirror, channel views and iterators.
//
// Channels mean grey (1), grey and alpha (2), RGB (3) or RGBA (4). The pixels
// own their memory and copy like values. Coordinates outside the image are a
// programming error (asserted).
#pragma once

#include <cstddef>
#include <vector>

#include "ofColor.h"

class ofPixels {
public:
    // Zero-filled; a zero width or height leaves the pixels unallocated.
    void allocate(std::size_t width, std::size_t height, std::size_t channels);
    // Copies width * height * channels bytes from data.
    void setFromPixels(const unsigned char* data, std::size_t width, std::size_t height, std::size_t channels);
    void clear();

    bool isAllocated() const { return !data_.empty(); }
    std::size_t getWidth() const { return width_; }
    std::size_t getHeight() const { return height_; }
    std::size_t getNumChannels() const { return channels_; }
    std::size_t getTotalBytes() const { return data_.size(); }

    // nullptr when unallocated.
    unsigned char* getData() { return data_.empty() ? nullptr : data_.data(); }
    const unsigned char* getData() const { return data_.empty() ? nullptr : data_.data(); }

    // Reading spreads a grey channel over red, green and blue, and a missing
    // alpha reads as opaque; writing a grey channel stores the red value.
    ofColor getColor(std::size_t x, std::size_t y) const;
    void setColor(std::size_t x, std::size_t y, const ofColor& color);

private:
    std::vector<unsigned char> data_;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    std::size_t channels_ = 0;
};
