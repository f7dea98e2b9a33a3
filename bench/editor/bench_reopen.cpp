// Memory over repeated opening of one mapping in the editor.
//
//   bench_reopen [cycles=120] [video|play|image]
//
// Writes, in a temporary folder (also its HOME and XDG_CONFIG_HOME, so that
// no preferences of the user are read), a mapping of one quad on one display
// showing a 1080p H.264 clip with an AAC sound track that ffmpeg makes there
// ("video"; "play" also plays it for a third of a second each time) or the
// test pattern ("image"). It then runs the editor (ofApp) in this process on
// $DISPLAY and opens the mapping `cycles` times through its open command
// (loadMapping), running the main loop until the quad shows its first
// picture after each open. Prints VmRSS and the number of threads every ten
// opens, and the growth per open after the first ten (the first opens fill
// caches that stay). Prints figures; it is not a test.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "BenchProcess.h"
#include "app/OutputWindows.h"
#include "app/ofApp.h"
#include "mapping/MpMediaPool.h"
#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofMainLoop.h"

namespace fs = std::filesystem;

namespace {

long status(const char* field) { return bench::procStatus(field); }
long rssKb() { return status("VmRSS:"); }

std::string mappingText(const std::string& type, const std::string& path) {
    return "<zobrel version=\"1.0.0\"><context><sources><source id=\"m\" type=\"" + type + "\" path=\"" +
           path +
           "\"/></sources></context><mapping><displays><display index=\"0\" x=\"0\" y=\"0\" width=\"1920\" "
           "height=\"1080\" label=\"d\" id=\"d0\"/></displays><shapes><shape id=\"q\" src=\"m\" label=\"q\">"
           "<type>quad</type><input id=\"i\" type=\"rect\" x=\"0\" y=\"0\" width=\"1920\" height=\"1080\"/>"
           "<output id=\"o\" type=\"quad\"><vertex x=\"0\" y=\"0\"/><vertex x=\"1920\" y=\"0\"/>"
           "<vertex x=\"1920\" y=\"1080\"/><vertex x=\"0\" y=\"1080\"/></output></shape></shapes></mapping>"
           "</zobrel>";
}

bool makeClip(const fs::path& clip) {
    const std::string ffmpeg = ZB_FFMPEG;
    if (ffmpeg.empty() || ffmpeg.find("NOTFOUND") != std::string::npos) return false;
    return std::system(
               (ffmpeg +
                " -nostdin -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=4 -f lavfi -i "
                "sine=frequency=440:duration=4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
                "-shortest \"" +
                clip.string() + "\" >/dev/null 2>&1")
                   .c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    const std::string kind = argc > 2 ? argv[2] : "video";
    if (kind != "image" && kind != "video" && kind != "play") {
        std::fprintf(stderr, "usage: bench_reopen [cycles] [video|play|image]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_reopen needs an X server (DISPLAY)\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("zb-bench-reopen-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::string type = "image", media = (fs::path(ZB_DATA_DIR) / "test-pattern.png").string();
    if (kind != "image") {
        const fs::path clip = dir / "clip1080.mp4";
        if (!makeClip(clip)) {
            std::fprintf(stderr, "ffmpeg could not make the clip\n");
            fs::remove_all(dir);
            return 1;
        }
        type = "video";
        media = clip.string();
    }
    const fs::path file = dir / "reopen.zbm";
    std::ofstream(file) << mappingText(type, media);

    ofSetLogLevel(OF_LOG_WARNING);
    ofGLFWWindowSettings settings = editorWindowFormat();
    settings.windowMode = OF_WINDOW;
    settings.setSize(1600, 900);
    auto window = ofCreateWindow(settings);
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    auto app = std::make_shared<ofApp>();
    ofRunApp(window, app);
    auto loop = ofGetMainLoop();

    std::printf("bench_reopen: %d opens in the editor of one quad showing %s%s\n", cycles,
                type == "video" ? "a 1920x1080 H.264 clip with sound" : "the test pattern",
                kind == "play" ? ", played for 1/3 s each time" : "");
    std::printf("%8s %10s %8s\n", "open", "RSS MB", "threads");
    long after10 = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        app->loadMapping(file.string());
        // The first picture of a video arrives with an update of the pool.
        auto shown = [&] {
            auto it = app->mediaPool->videosById.find("m");
            return it == app->mediaPool->videosById.end() || it->second->getTexture().isAllocated();
        };
        loop->loopOnce();
        for (int i = 0; i < 1000 && !shown(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            loop->loopOnce();
        }
        if (kind == "play") {
            app->mediaPool->play("m");
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(333);
            while (std::chrono::steady_clock::now() < until) loop->loopOnce();
        }
        if (cycle == 10) after10 = rssKb();
        if (cycle == 1 || cycle % 10 == 0)
            std::printf("%8d %10.1f %8ld\n", cycle, rssKb() / 1024.0, status("Threads:"));
        std::fflush(stdout);
    }
    if (cycles > 10)
        std::printf("growth after open 10: %.2f MB per open\n",
                    (rssKb() - after10) / 1024.0 / double(cycles - 10));

    window->setWindowShouldClose();
    loop->loopOnce();
    app.reset();
    fs::remove_all(dir);
    return 0;
}
