// bench_image_load: the memory and time that loading one picture takes. Each
// load runs in a child process of its own, so that its peak resident size
// (getrusage's ru_maxrss of the child) is the load's alone; an empty child
// gives the floor that the figures are printed above.
//
// Cases: an 8000 x 6000 RGB PNG (FreeImage decodes it to a 24-bit bitmap of
// 144 MB; the RGBA pixels are 192 MB), and a PNG whose header says 30000 x
// 30000 (3.6 GB as RGBA), refused on its size. The largest texture side is
// set to 16384, what Mesa's drivers answer, as the GL part would set it.
//
// Usage: bench_image_load [folder for the generated pictures, default /tmp]
#include <FreeImage.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "BenchChild.h"
#include "ofImage.h"
#include "ofLog.h"

namespace {

std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

std::string chunk(const std::string& type, const std::string& data) {
    return be32(std::uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string photo = folder + "/bench-image-8000x6000.png";
    const std::string huge = folder + "/bench-image-30000x30000.png";

    FreeImage_Initialise(FALSE);
    FIBITMAP* bitmap = FreeImage_Allocate(8000, 6000, 24);
    for (unsigned y = 0; y < 6000; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, int(y));
        for (unsigned x = 0; x < 8000; ++x) {
            row[x * 3 + 0] = BYTE(x);
            row[x * 3 + 1] = BYTE(y);
            row[x * 3 + 2] = BYTE(x ^ y);
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, photo.c_str(), PNG_Z_BEST_SPEED);
    FreeImage_Unload(bitmap);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", photo.c_str());
        return 1;
    }
    // The header of a 30000 x 30000 RGB picture and no pixel data.
    std::ofstream(huge, std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n", 8)
        << chunk("IHDR", be32(30000) + be32(30000) + std::string("\x08\x02\x00\x00\x00", 5))
        << chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) << chunk("IEND", "");

    ofSetLogLevel(OF_LOG_ERROR);
    ofImage::setLargestSideHook([]() -> std::size_t { return 16384; });
    const bench::ChildFigures floor = bench::inChild([] { return true; });
    const auto load = [](const std::string& file) {
        return [file] {
            ofPixels pixels;
            return ofLoadImage(pixels, file);
        };
    };
    const bench::ChildFigures photoLoad = bench::inChild(load(photo));
    const bench::ChildFigures hugeLoad = bench::inChild(load(huge));

    std::printf("empty child: peak %.0f MB\n", floor.peakMb);
    std::printf(
        "8000 x 6000 RGB PNG: %s, peak %.0f MB above the empty child (bitmap 144 MB + RGBA 192 MB), %.0f "
        "ms\n",
        photoLoad.succeeded ? "loaded" : "NOT loaded", photoLoad.peakMb - floor.peakMb, photoLoad.ms);
    std::printf("30000 x 30000 PNG header: %s, peak %.0f MB above the empty child, %.1f ms\n",
                hugeLoad.succeeded ? "LOADED" : "refused", hugeLoad.peakMb - floor.peakMb, hugeLoad.ms);
    std::remove(photo.c_str());
    std::remove(huge.c_str());
    return 0;
}
