// bench_video_refusal: how long the video player takes to refuse a picture
// larger than a texture, or a file whose video never comes, and the memory it
// takes meanwhile. Each load runs in a child process of its own
// (BenchChild.h); the figures are printed above an empty child's, each after
// the player's warning that gives the reason of a refusal.
//
// Cases, made in a temporary folder: a 24000 x 24000 RGB PNG of one colour
// (7 MB on disk, 1.7 GB of pixels), the same size as a JPEG (a small JPEG
// from ffmpeg whose frame header is made to say 24000 x 24000), and, for
// comparison, that small JPEG as it is. Without a GL context the player's
// limit is 16384 a side. Then files that announce a video stream and hold
// none (ForgedStreams.h): an MPEG transport stream's tables alone, and the
// header of a transport stream or of an FLV file followed by zeros up to
// 20 GB and 200 GB (sparse files, no disk taken).
//
// Usage: bench_video_refusal [file ...]   (files of one's own instead)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "ForgedPictures.h"
#include "ForgedStreams.h"
#include "ofLog.h"
#include "ofVideoPlayer.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<std::string> files(argv + 1, argv + argc);
    const fs::path dir = fs::temp_directory_path() / ("zb-bench-refusal-" + std::to_string(::getpid()));
    if (files.empty()) {
        fs::create_directories(dir);
        const fs::path png = dir / "flat-24000x24000.png", small = dir / "small.jpg", jpeg = dir / "24000x24000.jpg";
        const std::string ffmpeg = std::string(ZB_FFMPEG) +
                                   " -nostdin -loglevel error -y -f lavfi -i color=c=gray:s=64x64 -frames:v 1 \"" +
                                   small.string() + "\"";
        const fs::path tables = dir / "tables-only.ts";
        if (!forged::writeFlatPng(png, 24000, 24000, true) || std::system(ffmpeg.c_str()) != 0 ||
            !forged::writeResizedJpeg(small, jpeg, 24000, 24000) ||
            !forged::writeSparse(tables, forged::transportStreamHeader(), 0)) {
            std::fprintf(stderr, "cannot make the files in %s\n", dir.c_str());
            return 1;
        }
        files = {png.string(), jpeg.string(), small.string(), tables.string()};
        for (const char* kind : {"ts", "flv"})
            for (const int gigabytes : {20, 200}) {
                const fs::path zeros = dir / ("zeros-" + std::to_string(gigabytes) + "GB." + kind);
                const std::string header =
                    kind[0] == 't' ? forged::transportStreamHeader() : forged::flvHeader();
                if (!forged::writeSparse(zeros, header, std::uintmax_t(gigabytes) << 30)) {
                    std::fprintf(stderr, "cannot make %s\n", zeros.c_str());
                    return 1;
                }
                files.push_back(zeros.string());
            }
    }

    // The player's warning, the reason of a refusal, goes to the standard error.
    ofSetLogLevel(OF_LOG_WARNING);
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
