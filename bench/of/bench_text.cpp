// bench_text: main-thread CPU time per frame for 1,000 labels drawn with
// ofTrueTypeFont in a 1600 x 900 window (half ASCII, half Japanese, as the
// widget kit's lists show them), against 1,000 filled rectangles (the floor
// of one draw call each), 1,000 labels measured only, and an empty frame
// (clearing and presenting the window, in every other figure too).
//
// Usage: bench_text [frames]   (needs an X display)
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"
#include "ofUtils.h"

namespace {

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median-free, simple: the mean over `frames` after a few warm-up frames.
double perFrame(const std::shared_ptr<ofAppBaseWindow>& window, int frames, const std::function<void()>& draw) {
    auto renderer = window->renderer();
    for (int i = 0; i < 5; ++i) {
        renderer->startRender(window->getWidth(), window->getHeight());
        draw();
        renderer->finishRender();
        window->swapBuffers();
    }
    const double start = threadMs();
    for (int i = 0; i < frames; ++i) {
        renderer->startRender(window->getWidth(), window->getHeight());
        draw();
        renderer->finishRender();
        window->swapBuffers();
    }
    return (threadMs() - start) / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100;
    ofSetDataPathRoot(ZB_DATA_DIR);
    ofGLFWWindowSettings s;
    s.setSize(1600, 900);
    s.numSamples = 0;
    s.title = "bench_text";
    auto window = ofCreateWindow(s);
    if (!window) {
        std::fprintf(stderr, "bench_text: no window (is DISPLAY set?)\n");
        return 1;
    }
    ofTrueTypeFont font;
    font.load("fonts/mplus-1c-medium.ttf", 8);
    std::vector<std::string> labels;
    for (int i = 0; i < 1000; ++i)
        labels.push_back(i % 2 ? "display " + std::to_string(i) : "\xE5\xBD\xA2\xE7\x8A\xB6 " + std::to_string(i));

    const double text = perFrame(window, frames, [&] {
        for (int i = 0; i < 1000; ++i) font.drawString(labels[i], 10.0f + (i / 50) * 78, 20.0f + (i % 50) * 17);
    });
    const double rects = perFrame(window, frames, [&] {
        for (int i = 0; i < 1000; ++i) ofDrawRectangle(10.0f + (i / 50) * 78, 10.0f + (i % 50) * 17, 70, 14);
    });
    const double empty = perFrame(window, frames, [] {});
    float sink = 0;
    const double measure = perFrame(window, frames, [&] {
        for (int i = 0; i < 1000; ++i) sink += font.getStringBoundingBox(labels[i], 0, 0).width;
    });
    std::printf("main-thread CPU ms per frame, 1000 items, %d frames\n", frames);
    std::printf("  drawString      %7.3f\n  ofDrawRectangle %7.3f\n  bounding boxes  %7.3f\n  empty frame     %7.3f\n",
                text, rects, measure, empty);
    return sink < 0;
}
