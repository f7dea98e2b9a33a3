// How the main loop paces itself with the editor's window and two output
// windows, all asking for vertical sync (the default), against the same
// windows with vertical sync off.
//
//   bench_loop_pacing [seconds=2]
//
// Three windows share one context group, as the editor's do: 1600x900 (the
// editor) and two 960x540 (desktop outputs). Each pass of the loop clears
// every window and swaps them back to back. Prints passes per second and
// the time per pass, and the refresh rate of the first monitor (0 when the
// X server gives none). A notice in the log tells when the loop fell back to
// one wait per pass (see SwapPacer.h). With a vertical blank
// the synced loop should run at the refresh rate (not a half or a third of
// it); the test X server has none, so there both rows show what drawing and
// swapping cost. Prints figures; it is not a test.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofMainLoop.h"

namespace {

std::shared_ptr<ofAppBaseWindow> open(int w, int h, const char* title, std::shared_ptr<ofAppBaseWindow> share) {
    ofGLFWWindowSettings s;
    s.setSize(w, h);
    s.title = title;
    s.numSamples = 4;
    s.shareContextWith = std::move(share);
    return ofCreateWindow(s);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    ofSetLogLevel(OF_LOG_NOTICE);
    auto editor = open(1600, 900, "editor", nullptr);
    auto out1 = editor ? open(960, 540, "PROJ1", editor) : nullptr;
    auto out2 = out1 ? open(960, 540, "PROJ2", out1) : nullptr;
    if (!out2) {
        std::fprintf(stderr, "cannot open the windows (DISPLAY?)\n");
        return 1;
    }
    std::vector<std::shared_ptr<ofAppBaseWindow>> windows{editor, out1, out2};
    int hz = 0;
    if (GLFWmonitor* m = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* vm = glfwGetVideoMode(m)) hz = vm->refreshRate;
    std::printf("monitor refresh %d Hz; windows 1600x900 + 2 x 960x540\n", hz);
    std::printf("%-12s %12s %14s\n", "sync", "passes/s", "ms per pass");
    auto loop = ofGetMainLoop();
    for (bool sync : {true, false}) {
        for (auto& w : windows) w->setVerticalSync(sync);
        for (int i = 0; i < 10; ++i) loop->loopOnce();  // settle
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        long passes = 0;
        while (std::chrono::duration<double>(clock::now() - start).count() < seconds) {
            loop->loopOnce();
            ++passes;
        }
        const double took = std::chrono::duration<double>(clock::now() - start).count();
        std::printf("%-12s %12.1f %14.3f\n", sync ? "all three" : "none", passes / took, 1000 * took / passes);
    }
    for (auto& w : windows) w->setWindowShouldClose();
    loop->loopOnce();
    return 0;
}
