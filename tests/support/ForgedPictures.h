// Pictures larger than anything should load, made without the memory they
// describe, for the tests and benchmarks of the refusals of huge pictures.
// Needs zlib (link ZLIB::ZLIB).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace forged {

// A PNG of width x height in one colour, compressed a row at a time, so that
// 24000 x 24000 takes a few megabytes on disk at most and as little while it
// is written. `rgb` false: black, grey of depth 1 (the smallest file); true:
// mid grey, 8-bit RGB (what a decoder that believed it would fill with
// width x height x 3 bytes).
inline bool writeFlatPng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                         bool rgb) {
    auto bigEndian = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::ofstream out(path, std::ios::binary);
    auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        out << bigEndian(std::uint32_t(data.size())) << body << bigEndian(std::uint32_t(crc));
    };
    out << "\x89PNG\r\n\x1a\n";
    // Depth, colour type; then deflate, no filter method, not interlaced.
    const std::string format = rgb ? std::string{8, 2} : std::string{1, 0};
    chunk("IHDR", bigEndian(width) + bigEndian(height) + format + std::string{0, 0, 0});
    // Each row: filter byte 0, then the pixels.
    const std::string row = std::string(1, '\0') + (rgb ? std::string(std::size_t(width) * 3, '\x80')
                                                        : std::string((width + 7) / 8, '\0'));
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    std::string idat, buffer(64 * 1024, '\0');
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", "");
    return bool(out);
}

// The JPEG at `from` written to `to` with the size in its first frame header
// (SOF0..SOF2) replaced: a decoder that believed it would allocate and fill
// the whole picture, while the file stays a few hundred bytes. False when
// `from` has no such header.
inline bool writeResizedJpeg(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::uint16_t width, std::uint16_t height) {
    std::ifstream in(from, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    for (std::size_t i = 2; i + 9 < jpeg.size() && std::uint8_t(jpeg[i]) == 0xFF;) {
        const std::uint8_t marker = std::uint8_t(jpeg[i + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width);
            return bool(std::ofstream(to, std::ios::binary) << jpeg);
        }
        i += 2 + ((std::size_t(std::uint8_t(jpeg[i + 2])) << 8) | std::uint8_t(jpeg[i + 3]));
    }
    return false;
}

// A GIF whose logical screen is width x height, holding one picture of a
// single pixel in its corner: 35 bytes, while a decoder that believed it
// would make every picture the size of the screen.
inline bool writeGif(const std::filesystem::path& path, std::uint16_t width, std::uint16_t height) {
    auto littleEndian = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string gif = "GIF89a" + littleEndian(width) + littleEndian(height);
    // A colour table of two (black, white), background 0, square pixels.
    gif += std::string{'\x80', 0, 0} + std::string{0, 0, 0, '\xff', '\xff', '\xff'};
    // The picture: at 0,0, 1 x 1, no table of its own; then its pixel in LZW
    // codes of 3 bits (clear, colour 0, end) and the trailer.
    gif += "\x2c" + littleEndian(0) + littleEndian(0) + littleEndian(1) + littleEndian(1) + std::string(1, '\0');
    gif += std::string{2, 2, '\x44', 1, 0} + "\x3b";
    return bool(std::ofstream(path, std::ios::binary) << gif);
}

}  // namespace forged
