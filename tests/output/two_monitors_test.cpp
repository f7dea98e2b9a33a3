// Output windows and display sizes on a server with two monitors: the one
// scripts/test starts and names in ZB_DUAL_DISPLAY.
#include <cstdlib>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "OutputWindowTest.h"

namespace {

// Position and current mode size of one monitor, as GLFW reports them in SetUp.
struct Monitor {
    int x = 0, y = 0, width = 0, height = 0;
};

class TwoMonitorTest : public OutputWindowTest {
protected:
    // Points DISPLAY at the two-monitor server before GLFW initialises, records both monitors, and
    // only then runs the base SetUp, so the editor's main window also opens on that server.
    void SetUp() override {
        const char* dual = std::getenv("ZB_DUAL_DISPLAY");
        if (!dual || !*dual) GTEST_SKIP() << "needs the two-monitor X server (ZB_DUAL_DISPLAY)";
        // GLFW takes the display at initialisation, which has not happened
        // yet in this process.
        setenv("DISPLAY", dual, 1);
        ASSERT_TRUE(ofInitGLFW());
        int count = 0;
        GLFWmonitor** list = glfwGetMonitors(&count);
        // The indexes 0 and 1 below rely on exactly two monitors; with any other count the case
        // stops here instead of reading past the list.
        ASSERT_EQ(count, 2) << "the two-monitor server shows " << count << " monitors";
        for (int i = 0; i < 2; ++i) {
            const GLFWvidmode* mode = glfwGetVideoMode(list[i]);
            ASSERT_TRUE(mode);
            glfwGetMonitorPos(list[i], &monitors[i].x, &monitors[i].y);
            monitors[i].width = mode->width;
            monitors[i].height = mode->height;
        }
        // Otherwise a display given the wrong monitor's mode would pass.
        ASSERT_NE(monitors[0].width, monitors[1].width);
        OutputWindowTest::SetUp();
    }

    // Filled in GLFW's monitor order, so entry i matches a display whose monitor index is i.
    Monitor monitors[2];
};

TEST_F(TwoMonitorTest, FullScreenCoversTheSecondMonitorAndShowsItsDisplay) {
    // The 10 x 10 size is replaced by monitor 1's mode on the next line, so the window size checks
    // below also show that this update happened.
    MpDisplay* display = addDisplay(1920, 0, 10, 10, /*index=*/1);
    mapping.updateDisplaySizes();
    addQuad(addImage(kQuadrants), 64, 64, {1920, 0}, {400, 300});
    // A decoy at the canvas origin: it would show at the window's origin if the display's 1920
    // offset were ignored.
    addQuad(addImage(kWhiteImage), 16, 16, {0, 0}, {400, 300});
    loadMedia();

    auto out = openOutput(*display, /*fullScreen=*/true);
    ASSERT_TRUE(out.window);
    const Monitor& second = monitors[1];
    EXPECT_EQ(out.window->getWindowPosition(), glm::vec2(second.x, second.y));
    EXPECT_EQ(out.window->getWidth(), second.width);
    EXPECT_EQ(out.window->getHeight(), second.height);
    EXPECT_EQ(glfwGetWindowAttrib(static_cast<GLFWwindow*>(out.window->getWindowContext()), GLFW_DECORATED),
              GLFW_FALSE);

    // At full screen one window pixel is one canvas pixel: (2, 2) falls in the red top-left
    // quadrant of the 400 x 300 quad, (396, 296) in the white bottom-right one, and (406, 10) just
    // beyond its right edge.
    Frame frame = grab(out.window);
    ASSERT_EQ(frame.width, second.width);
    EXPECT_TRUE(near(frame.at(2, 2), kRed)) << frame.at(2, 2);
    EXPECT_TRUE(near(frame.at(396, 296), kWhite)) << frame.at(396, 296);
    EXPECT_TRUE(near(frame.at(406, 10), kBlack)) << frame.at(406, 10);

    // Neither monitor was switched to another mode.
    int count = 0;
    GLFWmonitor** list = glfwGetMonitors(&count);
    // Capped at 2 because monitors holds only two entries.
    for (int i = 0; i < count && i < 2; ++i) {
        EXPECT_EQ(glfwGetVideoMode(list[i])->width, monitors[i].width) << i;
        EXPECT_EQ(glfwGetVideoMode(list[i])->height, monitors[i].height) << i;
    }
}

// Displays with index 0 and 1 take their monitor's mode; index 2 has no connected monitor and
// keeps its 100 x 50.
TEST_F(TwoMonitorTest, DisplaySizesFollowTheModesOfConnectedMonitorsOnly) {
    MpDisplay* first = addDisplay(0, 0, 100, 50, 0);
    MpDisplay* second = addDisplay(100, 0, 100, 50, 1);
    MpDisplay* third = addDisplay(200, 0, 100, 50, 2);
    mapping.updateDisplaySizes();
    EXPECT_EQ(first->width, monitors[0].width);
    EXPECT_EQ(first->height, monitors[0].height);
    EXPECT_EQ(second->width, monitors[1].width);
    EXPECT_EQ(second->height, monitors[1].height);
    EXPECT_EQ(third->width, 100);
    EXPECT_EQ(third->height, 50);
}

}  // namespace
