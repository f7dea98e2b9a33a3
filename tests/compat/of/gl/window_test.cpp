// Window creation: shared contexts, failures, full screen.
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofTexture.h"

namespace {

// Each test first requires a display, and TearDown closes all windows so that none stays open into
// the next test.
class GlWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ZB_REQUIRE_DISPLAY(); }
    void TearDown() override { closeAllWindows(); }
};

// The texture and fbo are made while main is current, then drawn from a second window whose
// context is shared with main's.
TEST_F(GlWindowTest, SharedWindowsUseOneTextureAndEachMakesItsOwnFramebuffers) {
    auto main = makeWindow(100, 100, "main");
    ASSERT_TRUE(main);
    // One opaque blue texel in RGBA order, so any pixel of the rectangle it is stretched over
    // should read 0, 0, 255, 255.
    const unsigned char texel[] = {0, 0, 255, 255};
    ofTexture texture;
    texture.loadData(texel, 1, 1, GL_RGBA);
    ofFbo fbo;
    fbo.allocate(8, 8);
    fbo.begin();  // the main window's framebuffer object
    ofClear(255, 0, 0, 255);
    fbo.end();

    // Passing main as the last argument asks for a context shared with it, and the new window is
    // expected to become current.
    auto output = makeWindow(100, 100, "output", main);
    ASSERT_TRUE(output);
    ASSERT_EQ(ofGetCurrentWindow(), output);
    output->renderer()->setBackgroundColor(0, 0, 0, 255);
    startFrame(output);
    texture.draw(10, 10, 20, 20);
    // (15, 15) lies inside the 20 x 20 square drawn at (10, 10).
    EXPECT_EQ(windowPixel(15, 15), (Rgba{0, 0, 255, 255}));
    fbo.draw(50, 50);  // the texture rendered in the other context
    // (52, 52) lies inside the 8 x 8 fbo drawn at (50, 50), so it shows the red that the clear
    // left in main's context.
    EXPECT_EQ(windowPixel(52, 52), (Rgba{255, 0, 0, 255}));

    // Drawing into the same fbo from here needs a framebuffer object of this
    // context; the picture is the shared texture.
    fbo.begin();
    ofClear(0, 255, 0, 255);
    fbo.end();
    ofPixels pixels;
    ASSERT_TRUE(fbo.readToPixels(pixels));
    // (4, 4) is the middle of the 8 x 8 fbo; green there shows the clear in this context reached
    // the texture that both windows share.
    EXPECT_EQ(pixelAt(pixels, 4, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Closing the output window leaves the objects to the main one.
    output->setWindowShouldClose();
    // A pass of the main loop is run so that the close request takes effect before isClosed is
    // checked.
    ofGetMainLoop()->loopOnce();
    ASSERT_TRUE(output->isClosed());
    // Main is made current explicitly before anything is drawn with it.
    ofGetMainLoop()->setCurrentWindow(main);
    startFrame(main);
    fbo.draw(0, 0);
    // Green at (4, 4) shows that the picture drawn from the output window outlives that window.
    EXPECT_EQ(windowPixel(4, 4), (Rgba{0, 255, 0, 255}));
}

TEST_F(GlWindowTest, AWindowThatCannotBeMadeIsNullAndTheCurrentOneStays) {
    auto main = makeWindow(50, 50, "main");
    ASSERT_TRUE(main);
    struct Case {
        const char* name;
        int width, height, glMajor, samples;
        std::vector<std::string> warnings;  // beginnings, in order
    };
    // Zero width fails with one warning; an unknown GL version with 4 samples warns once, is
    // retried without samples and warns again; with no samples it warns only once.
    const Case cases[] = {
        {"size 0", 0, 100, 3, 4, {"cannot create window \"output\": size 0x100"}},
        {"no such GL version, retried without samples",
         100,
         100,
         9,
         4,
         {"window \"output\" with 4 samples cannot be created", "cannot create window \"output\""}},
        {"no such GL version, single-sampled", 100, 100, 9, 0, {"cannot create window \"output\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ofGLFWWindowSettings s;
        s.title = "output";
        s.setSize(c.width, c.height);
        s.setGLVersion(c.glMajor, 0);
        s.numSamples = c.samples;
        s.shareContextWith = main;
        EXPECT_FALSE(ofCreateWindow(s));
        const auto warnings = log.messages(OF_LOG_WARNING);
        ASSERT_EQ(warnings.size(), c.warnings.size());
        // rfind with position 0 checks that each warning begins with the expected text, so
        // whatever follows that text may vary.
        for (size_t i = 0; i < warnings.size(); ++i) EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
        EXPECT_TRUE(log.messages(OF_LOG_ERROR).empty());
        // A failed creation must neither change the current window nor add to the loop's windows.
        EXPECT_EQ(ofGetCurrentWindow(), main);
        EXPECT_EQ(ofGetMainLoop()->getWindows().size(), 1u);
    }
    // And it still draws.
    main->renderer()->setBackgroundColor(0, 0, 255, 255);
    startFrame(main);
    EXPECT_EQ(windowPixel(10, 10), (Rgba{0, 0, 255, 255}));
}

TEST_F(GlWindowTest, FullScreenCoversTheMonitorUndecoratedInItsMode) {
    ASSERT_TRUE(ofInitGLFW());
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    ASSERT_GT(count, 0);
    // The mode and position of monitor 0 are read before any window exists, for comparison with
    // the full-screen window.
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[0]);
    int mx = 0, my = 0;
    glfwGetMonitorPos(monitors[0], &mx, &my);

    for (int monitor : {0, count}) {  // the second: no such monitor, the first is used
        SCOPED_TRACE(monitor);
        LogCapture log;
        ofGLFWWindowSettings s;
        s.windowMode = OF_FULLSCREEN;
        s.monitor = monitor;
        s.setSize(300, 200);  // ignored in full screen
        s.numSamples = 0;
        auto w = ofCreateWindow(s);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->getWindowMode(), OF_FULLSCREEN);
        EXPECT_EQ(w->getWidth(), mode->width);
        EXPECT_EQ(w->getHeight(), mode->height);
        EXPECT_EQ(w->getWindowPosition(), glm::vec2(mx, my));
        auto* glfw = static_cast<GLFWwindow*>(w->getWindowContext());
        EXPECT_EQ(glfwGetWindowAttrib(glfw, GLFW_DECORATED), GLFW_FALSE);
        // Reading the mode again checks that going full screen left the monitor in its own mode.
        const GLFWvidmode* after = glfwGetVideoMode(monitors[0]);
        EXPECT_EQ(after->width, mode->width);
        EXPECT_EQ(after->height, mode->height);
        // Only the out-of-range monitor index is expected to warn, and exactly once.
        EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), monitor == 0 ? 0u : 1u);
        closeAllWindows();
    }
}

TEST_F(GlWindowTest, ClosedWindowIsInert) {
    auto w = makeWindow(40, 30, "closing");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->getWidth(), 40);
    w->close();
    EXPECT_TRUE(w->isClosed());
    // Once closed, the width reads 0 rather than the 40 the window was made with.
    EXPECT_EQ(w->getWidth(), 0);
    LogCapture log;
    w->setWindowTitle("still harmless");
    w->setWindowPosition(5, 5);
    w->update();
    w->draw();
    ofDrawRectangle(0, 0, 5, 5);  // no context any more: an error, no crash
    // The title, position, update and draw calls add no error; the single expected error is the
    // one from the rectangle.
    EXPECT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
    // The loop drops it at its next pass, without exit.
    ofGetMainLoop()->loopOnce();
    EXPECT_TRUE(ofGetMainLoop()->getWindows().empty());
}

}  // namespace
