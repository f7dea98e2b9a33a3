// Helpers of the GL tests: windows on the test X server, pixel read-back.
#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ofAppRunner.h"
#include "ofGLProgrammableRenderer.h"
#include "ofGLUtils.h"
#include "ofPixels.h"
#include "ofUtils.h"

#define ZB_REQUIRE_DISPLAY()                                                        \
    do {                                                                            \
        const char* display = std::getenv("DISPLAY");                               \
        if (!display || !*display) GTEST_SKIP() << "needs an X server (DISPLAY)";  \
    } while (0)

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The pixel at (x, y), y counted from the top, of the framebuffer being
// drawn into: the window's back buffer, whose row 0 is at the bottom.
inline Rgba windowPixel(int x, int y) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

inline Rgba pixelAt(const ofPixels& pixels, size_t x, size_t y) {
    const unsigned char* p = pixels.getData() + (y * pixels.getWidth() + x) * pixels.getNumChannels();
    return {p[0], p[1], p[2], p[3]};
}

// A visible, single-sampled window; it is current when this returns.
inline std::shared_ptr<ofAppBaseWindow> makeWindow(int w, int h, const std::string& title = "test",
                                                   std::shared_ptr<ofAppBaseWindow> share = nullptr) {
    ofGLFWWindowSettings s;
    s.setSize(w, h);
    s.setPosition({0, 0});
    s.numSamples = 0;
    s.title = title;
    s.shareContextWith = std::move(share);
    return ofCreateWindow(s);
}

// Starts a frame on the current window as the main loop does: screen set
// up, cleared to the background colour.
inline void startFrame(const std::shared_ptr<ofAppBaseWindow>& window) {
    window->renderer()->startRender(window->getWidth(), window->getHeight());
}

// Marks every window of the loop to close and lets one pass drop them.
inline void closeAllWindows() {
    auto loop = ofGetMainLoop();
    for (auto& w : loop->getWindows()) w->setWindowShouldClose();
    loop->loopOnce();
}

// A fixture with one window, current and cleared to opaque black at the
// start of each test; a derived fixture may change the size and point the
// data path somewhere for the test's duration.
class BlackWindowTest : public ::testing::Test {
protected:
    BlackWindowTest(int w = 400, int h = 300, std::string dataRoot = {})
        : width_(w), height_(h), dataRoot_(std::move(dataRoot)) {}

    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        previousRoot_ = ofGetDataPathRoot();
        if (!dataRoot_.empty()) ofSetDataPathRoot(dataRoot_);
        window = makeWindow(width_, height_);
        ASSERT_TRUE(window);
        window->renderer()->setBackgroundColor(0, 0, 0, 255);
        startFrame(window);
    }
    void TearDown() override {
        closeAllWindows();
        ofSetDataPathRoot(previousRoot_);
    }

    std::shared_ptr<ofAppBaseWindow> window;

private:
    int width_, height_;
    std::string dataRoot_;
    std::string previousRoot_;
};
