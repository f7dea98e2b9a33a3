// Vertical sync: every window that asks swaps with interval 1; the loop
// swaps all drawn windows after drawing them; the pacer falls back to one
// wait per pass only for a driver that blocks in every synced swap.
#include <vector>

#include "GlTestSupport.h"
#include "ofAppGLFWWindow.h"
#include "SwapPacer.h"
#include "ofGraphics.h"

// Last: Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace {

// What the X server shows of the window: what its last swap put there.
Rgba shown(ofAppBaseWindow& w, int x, int y) {
    Display* d = glfwGetX11Display();
    XSync(d, False);
    XImage* image = XGetImage(d, glfwGetX11Window(static_cast<GLFWwindow*>(w.getWindowContext())), x, y, 1, 1,
                              AllPlanes, ZPixmap);
    if (!image) return {};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255), 255};
}

int interval(const std::shared_ptr<ofAppBaseWindow>& w) {
    return std::static_pointer_cast<ofAppGLFWWindow>(w)->swapInterval();
}

class GlVsyncTest : public ::testing::Test {
protected:
    void SetUp() override { ZB_REQUIRE_DISPLAY(); }
    void TearDown() override { closeAllWindows(); }
};

TEST_F(GlVsyncTest, EveryWindowThatAsksSwapsWithIntervalOne) {
    auto main = makeWindow(64, 64, "main");
    auto out1 = makeWindow(64, 64, "out1", main);
    auto out2 = makeWindow(64, 64, "out2", out1);
    ASSERT_TRUE(main && out1 && out2);
    for (const auto& w : {main, out1, out2}) EXPECT_EQ(interval(w), 1);

    out1->setVerticalSync(false);
    EXPECT_EQ(interval(out1), 0);
    EXPECT_EQ(interval(out2), 1);
    ofGetMainLoop()->loopOnce();  // the loop's swaps keep each window's choice
    EXPECT_EQ(interval(main), 1);
    EXPECT_EQ(interval(out1), 0);
    EXPECT_EQ(interval(out2), 1);
    out1->setVerticalSync(true);
    EXPECT_EQ(interval(out1), 1);
}

// After one pass every window shows the frame it drew, also when a draw
// listener closed a window drawn earlier in the pass.
TEST_F(GlVsyncTest, OnePassSwapsEveryWindowItDrew) {
    auto a = makeWindow(64, 64, "a");
    auto b = makeWindow(64, 64, "b", a);
    auto c = makeWindow(64, 64, "c", b);
    ASSERT_TRUE(a && b && c);
    b->setWindowPosition(100, 0);  // side by side: nothing covers another
    c->setWindowPosition(200, 0);
    a->renderer()->setBackgroundColor(255, 0, 0, 255);
    b->renderer()->setBackgroundColor(0, 255, 0, 255);
    c->renderer()->setBackgroundColor(0, 0, 255, 255);
    ofGetMainLoop()->loopOnce();
    EXPECT_EQ(shown(*a, 32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(shown(*b, 32, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(shown(*c, 32, 32), (Rgba{0, 0, 255, 255}));

    b->renderer()->setBackgroundColor(255, 255, 0, 255);
    c->renderer()->setBackgroundColor(0, 255, 255, 255);
    auto closeA = b->events().draw.newListener([&](ofEventArgs&) { a->close(); });
    ofGetMainLoop()->loopOnce();
    EXPECT_TRUE(a->isClosed());
    EXPECT_EQ(ofGetCurrentWindow(), c);
    EXPECT_EQ(shown(*b, 32, 32), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(shown(*c, 32, 32), (Rgba{0, 255, 255, 255}));
}

// Passes of a loop over two synced windows and one unsynced, as seen by the
// pacer: `blocked` says which synced swaps blocked for a whole refresh.
TEST(SwapPacerTest, FallsBackToOneWaitPerPassOnlyAfterEnoughBlockedPasses) {
    const double period = 1.0 / 60;
    struct Pass {
        bool firstBlocks, secondBlocks;
    };
    auto run = [&](ofgl::SwapPacer& pacer, Pass pass, std::vector<int>& intervals) {
        intervals.clear();
        pacer.beginPass();
        const bool blocks[] = {pass.firstBlocks, pass.secondBlocks};
        for (int i = 0; i < 2; ++i) {
            intervals.push_back(pacer.intervalFor(true));
            pacer.swapped(true, blocks[i] ? period : 0.0002, period);
            intervals.push_back(pacer.intervalFor(false));
            pacer.swapped(false, period, period);  // an unsynced window never counts
        }
        return pacer.endPass();
    };
    std::vector<int> intervals;
    const std::vector<int> bothWait{1, 0, 1, 0}, firstWaits{1, 0, 0, 0};

    // A driver that keeps the interval per window: only the first swap blocks.
    ofgl::SwapPacer queued;
    for (int i = 0; i < 3 * ofgl::SwapPacer::kStrikes; ++i) EXPECT_FALSE(run(queued, {true, false}, intervals));
    EXPECT_EQ(intervals, bothWait);

    // One that blocks in every swap, with a clean pass that resets the count.
    ofgl::SwapPacer blocking;
    for (int i = 0; i < ofgl::SwapPacer::kStrikes - 1; ++i) EXPECT_FALSE(run(blocking, {true, true}, intervals));
    EXPECT_FALSE(run(blocking, {true, false}, intervals));
    for (int i = 0; i < ofgl::SwapPacer::kStrikes - 1; ++i) EXPECT_FALSE(run(blocking, {true, true}, intervals));
    EXPECT_EQ(intervals, bothWait);
    EXPECT_TRUE(run(blocking, {true, true}, intervals));
    EXPECT_TRUE(blocking.oneWaitPerPass());
    run(blocking, {true, false}, intervals);
    EXPECT_EQ(intervals, firstWaits);
    EXPECT_FALSE(run(blocking, {true, true}, intervals));  // switches once
}

}  // namespace
