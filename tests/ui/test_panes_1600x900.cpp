// The display pane on a test X server whose only monitor is 1600 x 900.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "PanelTestSupport.h"
#include "UiProjectorPane.h"
#include "mapping/MpMappingFile.h"

namespace {

class ProjectorPaneOnASmallScreenTest : public UiTest {};

// A new display has the size of its monitor, as opening the mapping gives
// it again: what is saved, and what the next opening makes of it, is what
// the outputs showed before.
TEST_F(ProjectorPaneOnASmallScreenTest, PlusProjTakesItsMonitorsSizeAndKeepsItAcrossASaveAndAnOpening) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    ASSERT_EQ(count, 1);
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[0]);
    ASSERT_EQ(glm::ivec2(mode->width, mode->height), glm::ivec2(1600, 900));

    UiProjectorPane pane(&mapping);
    pane.setPosition(10, 150);
    clickWidget(*pane.buttons->get(0));
    ASSERT_EQ(mapping.displays.size(), 1u);
    const MpDisplay& d = *mapping.displays[0];
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.width, d.height, d.index}),
              (std::vector<int>{0, 0, 1600, 900, 0}));

    const std::string text = MpMappingFile::toText(mapping, sources);
    EXPECT_NE(text.find("<display index=\"0\" x=\"0\" y=\"0\" width=\"1600\" height=\"900\" label=\"PROJ1\""),
              std::string::npos)
        << text;
    MpMapping reopened;
    MpSourceList reopenedSources;
    ASSERT_TRUE(MpMappingFile::fromText(text, reopened, reopenedSources));
    reopened.updateDisplaySizes();
    ASSERT_EQ(reopened.displays.size(), 1u);
    EXPECT_EQ(glm::ivec2(reopened.displays[0]->width, reopened.displays[0]->height), glm::ivec2(1600, 900));
}

}  // namespace
