// Writing pictures drawn by the tools: 8-bit RGB or RGBA, rows top first.
#pragma once

#include <FreeImage.h>

#include <cstddef>

namespace tools {

// channels: 3 (RGB) or 4 (RGBA). FreeImage must be initialised.
inline bool writePng(const char* path, int w, int h, int channels, const unsigned char* pixels) {
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, channels * 8);
    if (!bitmap) return false;
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, h - 1 - y);  // FreeImage rows go bottom-up
        const unsigned char* src = pixels + static_cast<std::size_t>(y) * w * channels;
        for (int x = 0; x < w; ++x) {
            row[x * channels + FI_RGBA_RED] = src[x * channels + 0];
            row[x * channels + FI_RGBA_GREEN] = src[x * channels + 1];
            row[x * channels + FI_RGBA_BLUE] = src[x * channels + 2];
            if (channels == 4) row[x * channels + FI_RGBA_ALPHA] = src[x * channels + 3];
        }
    }
    bool ok = FreeImage_Save(FIF_PNG, bitmap, path, PNG_Z_BEST_COMPRESSION);
    FreeImage_Unload(bitmap);
    return ok;
}

// A 5x7 dot font: the rows of a glyph, top first, 5 bits each (bit 4 is the
// left column). Digits, 'x' and the capitals; blank for anything else.
inline const unsigned char* dotGlyph(char c) {
    static const unsigned char digits[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},   {14, 17, 1, 2, 4, 8, 31},
        {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2},  {31, 16, 30, 1, 1, 17, 14},
        {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},    {14, 17, 17, 14, 17, 17, 14},
        {14, 17, 17, 15, 1, 2, 12},
    };
    static const unsigned char capitals[26][7] = {
        {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
        {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
        {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
        {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
        {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
        {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
        {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
        {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
        {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31},
    };
    static const unsigned char times[7] = {0, 17, 10, 4, 10, 17, 0};
    static const unsigned char blank[7] = {0, 0, 0, 0, 0, 0, 0};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c >= 'A' && c <= 'Z') return capitals[c - 'A'];
    if (c == 'x') return times;
    return blank;
}

}  // namespace tools
