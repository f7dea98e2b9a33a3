// What a drop of large pictures on the source pane costs the main thread,
// against decoding the same pictures once each.
//
//   bench_source_drop [pictures=10] [width=8000] [height=6000]
//
// Writes one PNG of width x height (colour ramps and a checkerboard, so the
// decoder has real work) into a temporary folder and copies it to as many
// files as `pictures`. Then:
//   single decodes  each file decoded once into pixels (ofLoadImage), one
//                   after the other: the least a drop can cost
//   drop            a 1600x900 window (vertical sync off) shows the pane
//                   with the built-in test pattern; all the files are
//                   dropped on it at once (the window's file-drop event),
//                   then the main loop's pass that follows (update, draw,
//                   swap: the pictures' textures go up there)
// Figures: main-thread CPU time and wall time in ms, and the drop's wall
// time in single decodes. Prints figures; it is not a test. Live senders of
// this user, if any, are listed and scanned as in the editor.
#include <FreeImage.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "BenchTiming.h"
#include "UiSourceArea.h"
#include "mapping/MpSource.h"
#include "ofAppRunner.h"
#include "ofEvents.h"
#include "ofImage.h"
#include "ofMainLoop.h"

namespace fs = std::filesystem;

namespace {

using bench::threadSeconds;

using Clock = std::chrono::steady_clock;

struct Cost {
    double cpuMs = 0, wallMs = 0;
};

template <class F>
Cost timed(F&& work) {
    const double cpu0 = threadSeconds();
    const auto wall0 = Clock::now();
    work();
    return {(threadSeconds() - cpu0) * 1e3,
            std::chrono::duration<double, std::milli>(Clock::now() - wall0).count()};
}

}  // namespace

int main(int argc, char** argv) {
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 10;
    const int width = argc > 2 ? std::atoi(argv[2]) : 8000;
    const int height = argc > 3 ? std::atoi(argv[3]) : 6000;

    const fs::path dir = fs::temp_directory_path() / ("zb-bench-source-drop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    FreeImage_Initialise(FALSE);
    std::vector<std::string> files;
    for (int i = 1; i <= pictures; ++i)
        files.push_back((dir / ("picture-" + std::to_string(i) + ".png")).string());
    std::printf("writing %d pictures of %d x %d in %s\n", pictures, width, height, dir.c_str());
    if (!bench::writeRampPicture(files[0], width, height)) {
        std::fprintf(stderr, "bench_source_drop: cannot write %s\n", files[0].c_str());
        fs::remove_all(dir);
        return 1;
    }
    for (std::size_t i = 1; i < files.size(); ++i)
        fs::copy_file(files[0], files[i], fs::copy_options::overwrite_existing);

    ofGLFWWindowSettings s;
    s.setSize(1600, 900);
    s.setPosition({0, 0});
    s.numSamples = 0;
    s.title = "bench_source_drop";
    auto window = ofCreateWindow(s);
    if (!window) {
        std::fprintf(stderr, "bench_source_drop: no window (is DISPLAY set?)\n");
        fs::remove_all(dir);
        return 1;
    }
    ofSetVerticalSync(false);

    Cost singles;
    for (const std::string& file : files) {
        const Cost c = timed([&] {
            ofPixels pixels;
            if (!ofLoadImage(pixels, file))
                std::fprintf(stderr, "bench_source_drop: %s did not load\n", file.c_str());
        });
        singles.cpuMs += c.cpuMs, singles.wallMs += c.wallMs;
    }

    Cost drop, frame;
    std::size_t listed = 0;
    {
        MpSourceList sources;
        sources.addTestPatternSource();
        UiSourceArea pane(&sources);
        pane.setPosition(1410, 80);
        pane.tell = [](const std::string& m) {
            std::fprintf(stderr, "bench_source_drop: told %s\n", m.c_str());
        };
        for (int i = 0; i < 3; ++i) ofGetMainLoop()->loopOnce();  // fonts, the pattern's texture

        ofDragInfo info;
        info.files = files;
        drop = timed([&] { ofEvents().fileDragEvent.notify(info); });
        frame = timed([] { ofGetMainLoop()->loopOnce(); });
        listed = sources.filterByType("image").size() - 1;
    }
    std::printf("%d pictures of %d x %d dropped on the source pane (%zu listed)\n", pictures, width, height,
                listed);
    std::printf("%-34s %10s %10s\n", "", "cpu ms", "wall ms");
    std::printf("%-34s %10.0f %10.0f\n",
                ("single decodes (" + std::to_string(pictures) + ", summed)").c_str(), singles.cpuMs,
                singles.wallMs);
    std::printf("%-34s %10.0f %10.0f\n", "drop", drop.cpuMs, drop.wallMs);
    std::printf("%-34s %10.0f %10.0f\n", "frame after the drop", frame.cpuMs, frame.wallMs);
    std::printf("drop and its frame: %.2f single decodes' time\n",
                (drop.wallMs + frame.wallMs) / std::max(1.0, singles.wallMs));
    window->setWindowShouldClose();
    ofGetMainLoop()->loopOnce();
    fs::remove_all(dir);
    return 0;
}
