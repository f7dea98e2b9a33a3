// What a refresh of the source pane costs the main thread with large
// pictures listed.
//
//   bench_source_refresh [pictures=10] [width=8000] [height=6000] [refreshes=20]
//
// Writes one PNG of width x height (colour ramps and a checkerboard, so the
// decoder has real work) into a temporary folder and copies it to as many
// files as `pictures`. A 1600x900 window (vertical sync off) shows the pane
// with the built-in test pattern; the pictures are then listed at once, as a
// drop of them all lists them, and the pane is refreshed:
//   first    the first refresh, which reads every picture (what every
//            refresh cost while the pane kept no pictures)
//   later    each further refresh, nothing changed on disk (median)
// each with the main loop's pass that follows it (update, draw, swap: the
// pictures' textures go up there). Figures: main-thread CPU time and wall
// time in ms. The target: a later refresh under 16 ms (one frame at 60 Hz).
// Prints figures; it is not a test. Live senders of this user, if any, are
// listed and scanned as in the editor.
#include <FreeImage.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BenchPictures.h"
#include "BenchTiming.h"
#include "UiSourceArea.h"
#include "mapping/MpSource.h"
#include "ofAppRunner.h"
#include "ofMainLoop.h"

namespace fs = std::filesystem;

namespace {

using bench::medianOf;
using bench::threadSeconds;

using Clock = std::chrono::steady_clock;

struct Cost {
    double cpuMs, wallMs;
};

// One refresh, then one pass of the main loop.
Cost refreshAndFrame(UiSourceArea& pane, Cost& frame) {
    const double cpu0 = threadSeconds();
    const auto wall0 = Clock::now();
    pane.refresh();
    const double cpu1 = threadSeconds();
    const auto wall1 = Clock::now();
    ofGetMainLoop()->loopOnce();
    frame = {(threadSeconds() - cpu1) * 1e3,
             std::chrono::duration<double, std::milli>(Clock::now() - wall1).count()};
    return {(cpu1 - cpu0) * 1e3, std::chrono::duration<double, std::milli>(wall1 - wall0).count()};
}

}  // namespace

int main(int argc, char** argv) {
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 10;
    const int width = argc > 2 ? std::atoi(argv[2]) : 8000;
    const int height = argc > 3 ? std::atoi(argv[3]) : 6000;
    const int refreshes = argc > 4 ? std::atoi(argv[4]) : 20;

    const fs::path dir =
        fs::temp_directory_path() / ("zb-bench-source-refresh-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    FreeImage_Initialise(FALSE);
    const fs::path first = dir / "picture-1.png";
    std::printf("writing %d pictures of %d x %d in %s\n", pictures, width, height, dir.c_str());
    if (!bench::writeRampPicture(first, width, height)) {
        std::fprintf(stderr, "bench_source_refresh: cannot write %s\n", first.c_str());
        fs::remove_all(dir);
        return 1;
    }
    for (int i = 2; i <= pictures; ++i)
        fs::copy_file(first, dir / ("picture-" + std::to_string(i) + ".png"),
                      fs::copy_options::overwrite_existing);

    ofGLFWWindowSettings s;
    s.setSize(1600, 900);
    s.setPosition({0, 0});
    s.numSamples = 0;
    s.title = "bench_source_refresh";
    auto window = ofCreateWindow(s);
    if (!window) {
        std::fprintf(stderr, "bench_source_refresh: no window (is DISPLAY set?)\n");
        fs::remove_all(dir);
        return 1;
    }
    ofSetVerticalSync(false);

    int status = 0;
    {
        MpSourceList sources;
        sources.addTestPatternSource();
        UiSourceArea pane(&sources);
        pane.setPosition(1410, 80);
        for (int i = 0; i < 3; ++i) ofGetMainLoop()->loopOnce();  // fonts, the pattern's texture

        // Listed at once, as a drop of them all would list them.
        for (int i = 1; i <= pictures; ++i)
            sources.add(new MpSourceImage("picture-" + std::to_string(i),
                                          (dir / ("picture-" + std::to_string(i) + ".png")).u8string()));
        Cost firstFrame{};
        const Cost firstRefresh = refreshAndFrame(pane, firstFrame);

        std::vector<double> cpu, wall, frameCpu, frameWall;
        for (int i = 0; i < refreshes; ++i) {
            Cost frame{};
            const Cost c = refreshAndFrame(pane, frame);
            cpu.push_back(c.cpuMs), wall.push_back(c.wallMs);
            frameCpu.push_back(frame.cpuMs), frameWall.push_back(frame.wallMs);
        }
        std::printf("source pane, %d pictures of %d x %d and the test pattern listed\n", pictures, width,
                    height);
        std::printf("%-28s %14s %14s %16s %16s\n", "", "refresh cpu ms", "refresh wall", "next frame cpu",
                    "next frame wall");
        std::printf("%-28s %14.2f %14.2f %16.2f %16.2f\n", "first refresh", firstRefresh.cpuMs,
                    firstRefresh.wallMs, firstFrame.cpuMs, firstFrame.wallMs);
        std::printf("%-28s %14.2f %14.2f %16.2f %16.2f\n",
                    ("later refresh (median of " + std::to_string(refreshes) + ")").c_str(), medianOf(cpu),
                    medianOf(wall), medianOf(frameCpu), medianOf(frameWall));
        const bool met = medianOf(wall) < 16.0;
        std::printf("later refresh under one frame (16 ms): %s\n", met ? "yes" : "NO");
        status = met ? 0 : 2;
    }
    window->setWindowShouldClose();
    ofGetMainLoop()->loopOnce();
    fs::remove_all(dir);
    return status;
}
