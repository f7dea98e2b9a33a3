// The large pictures the source-pane benchmarks list and drop.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "PngFile.h"

namespace bench {

// Writes a w x h RGB PNG of colour ramps and a checkerboard, so that the
// decoder has real work; false when it cannot be written.
inline bool writeRampPicture(const std::filesystem::path& file, int w, int h) {
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / w);
            p[1] = static_cast<unsigned char>(y * 255 / h);
            p[2] = ((x / 64 + y / 64) & 1) ? 200 : 40;
        }
    return tools::writePng(file.c_str(), w, h, 3, rgb.data());
}

}  // namespace bench
