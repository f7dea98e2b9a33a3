// The display panel's monitor choice on the server with two monitors that
// scripts/test starts and names in ZB_DUAL_DISPLAY.
#include <cstdlib>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "UiEditDisplay.h"
#include "PanelTestSupport.h"

namespace {

// Skips unless ZB_DUAL_DISPLAY names a display, then records each monitor's name and video-mode
// size for the test to compare against.
class TwoMonitorPanelTest : public UiTest {
protected:
    void SetUp() override {
        const char* dual = std::getenv("ZB_DUAL_DISPLAY");
        if (!dual || !*dual) GTEST_SKIP() << "needs the two-monitor X server (ZB_DUAL_DISPLAY)";
        // GLFW takes the display when it starts, which has not happened yet here.
        setenv("DISPLAY", dual, 1);
        UiTest::SetUp();
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        // Exactly two monitors are required, so indices 0 and 1 are the only options.
        ASSERT_EQ(count, 2);
        for (int i = 0; i < 2; ++i) {
            const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
            names[i] = glfwGetMonitorName(monitors[i]);
            sizes[i] = {mode->width, mode->height};
        }
        // The sizes must differ, so the display's width and height after rebinding prove which
        // monitor it took.
        ASSERT_NE(sizes[0], sizes[1]);
    }
    std::string names[2];
    glm::ivec2 sizes[2];
};

TEST_F(TwoMonitorPanelTest, ListsBothShowsTheBoundOneAndRebinds) {
    auto* display = new MpDisplay(300, 0, 10, 10);
    display->index = 1;
    mapping.addDisplay(display);
    UiEditDisplay panel(display);
    ASSERT_EQ(panel.projectorDropdown->getNumOptions(), 2);
    // Each option reads "index:name W*H"; a monitor 0 named N at 1024x768 gives "0:N 1024*768".
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(panel.projectorDropdown->getOptionLabel(i), std::to_string(i) + ":" + names[i] + " " +
                                                                  std::to_string(sizes[i].x) + "*" +
                                                                  std::to_string(sizes[i].y));
    // The dropdown preselects the monitor the display is bound to, index 1.
    EXPECT_EQ(panel.projectorDropdown->getSelectedIndex(), 1);

    int changed = 0;
    panel.displayChanged = [&](MpDisplay*) { ++changed; };
    LogCapture log;
    // The event picks monitor 0: the display takes its size and index, keeps its x of 300, and
    // displayChanged fires once.
    panel.ondropdown(ofxDatGuiDropdownEvent(panel.projectorDropdown, 1, 0));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(glm::ivec2(display->width, display->height), sizes[0]);
    EXPECT_EQ(display->index, 0);
    EXPECT_EQ(display->x, 300);
    // A single notice is logged, giving the new index and width.
    EXPECT_EQ(log.messages(OF_LOG_NOTICE), std::vector<std::string>{"ondropdown:0," + std::to_string(sizes[0].x)});
}

}  // namespace
