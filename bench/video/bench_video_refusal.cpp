// bench_video_refusal: how long the video player takes to refuse a picture
// larger than a texture, and the memory it takes meanwhile. Each load runs
// in a child process of its own (BenchChild.h); the figures are printed above
// an empty child's.
//
// Cases, made in a temporary folder: a 24000 x 24000 RGB PNG of one colour
// (7 MB on disk, 1.7 GB of pixels), the same size as a JPEG (a small JPEG
// from ffmpeg whose frame header is made to say 24000 x 24000), and, for
// comparison, that small JPEG as it is. Without a GL context the player's
// limit is 16384 a side.
//
// Usage: bench_video_refusal [file ...]   (files of one's own instead)
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "ofLog.h"
#include "ofVideoPlayer.h"

namespace fs = std::filesystem;

namespace {

std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be32(std::uint32_t(data.size())) + body +
           be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit RGB PNG of one grey, compressed a row at a time.
bool writeFlatPng(const fs::path& path, std::uint32_t width, std::uint32_t height) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    const std::string row = std::string(1, '\0') + std::string(std::size_t(width) * 3, '\x80');
    std::string idat, buffer(1 << 16, '\0');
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
    std::ofstream out(path, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n"
        << chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5)) << chunk("IDAT", idat)
        << chunk("IEND", "");
    return bool(out);
}

// The JPEG with the size in its first frame header (SOF0..SOF2) replaced.
bool writeResizedJpeg(const fs::path& from, const fs::path& to, std::uint16_t width, std::uint16_t height) {
    std::ifstream in(from, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    for (std::size_t i = 2; i + 9 < jpeg.size() && std::uint8_t(jpeg[i]) == 0xFF;) {
        const std::uint8_t marker = std::uint8_t(jpeg[i + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width);
            std::ofstream(to, std::ios::binary) << jpeg;
            return true;
        }
        i += 2 + ((std::size_t(std::uint8_t(jpeg[i + 2])) << 8) | std::uint8_t(jpeg[i + 3]));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files(argv + 1, argv + argc);
    const fs::path dir = fs::temp_directory_path() / ("zb-bench-refusal-" + std::to_string(::getpid()));
    if (files.empty()) {
        fs::create_directories(dir);
        const fs::path png = dir / "flat-24000x24000.png", small = dir / "small.jpg", jpeg = dir / "24000x24000.jpg";
        const std::string ffmpeg = std::string(ZB_FFMPEG) +
                                   " -nostdin -loglevel error -y -f lavfi -i color=c=gray:s=64x64 -frames:v 1 \"" +
                                   small.string() + "\"";
        if (!writeFlatPng(png, 24000, 24000) || std::system(ffmpeg.c_str()) != 0 ||
            !writeResizedJpeg(small, jpeg, 24000, 24000)) {
            std::fprintf(stderr, "cannot make the pictures in %s\n", dir.c_str());
            return 1;
        }
        files = {png.string(), jpeg.string(), small.string()};
    }

    ofSetLogLevel(OF_LOG_ERROR);
    const bench::ChildFigures floor = bench::inChild([] { return true; });
    std::printf("empty child: peak %.0f MB\n", floor.peakMb);
    for (const std::string& file : files) {
        const bench::ChildFigures f = bench::inChild([&] {
            ofVideoPlayer player;
            player.setUseTexture(false);
            return player.load(file);
        });
        std::printf("%s: %s in %.0f ms, peak %.0f MB above the empty child\n", fs::path(file).filename().c_str(),
                    f.succeeded ? "loaded" : "refused", f.ms, f.peakMb - floor.peakMb);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
