// The window icon reaches the X server as the window's _NET_WM_ICON.
#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ofAppGLFWWindow.h"
#include "ofImage.h"
#include "ofUtils.h"
#include "platform/platform.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
// Last: Xlib's macros (None, Success, Bool) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// GLFW's native accessors; its glfw3native.h wants headers we do not install.
extern "C" Display* glfwGetX11Display();
extern "C" Window glfwGetX11Window(GLFWwindow* window);

TEST(PlatformWindowIcon, TheDataFoldersIconBecomesTheWindowsIcon) {
    ZB_REQUIRE_DISPLAY();
    const std::string root = ofGetDataPathRoot();
    ofSetDataPathRoot(ZB_DATA_DIR);
    auto window = makeWindow(200, 100, "icon");
    ASSERT_TRUE(window);
    setWindowIcon();
    ofImage expected;
    expected.setUseTexture(false);
    ASSERT_TRUE(expected.load("icon.png"));
    ofSetDataPathRoot(root);

    Display* display = glfwGetX11Display();
    Window xwindow = glfwGetX11Window(std::static_pointer_cast<ofAppGLFWWindow>(window)->getGLFWWindow());
    XSync(display, False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, xwindow, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                 XA_CARDINAL, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    // Cardinals: width, height, then one ARGB value per pixel, top row first.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    const ofPixels& pixels = expected.getPixels();
    ASSERT_GE(count, 2u);
    EXPECT_EQ(values[0], pixels.getWidth());
    EXPECT_EQ(values[1], pixels.getHeight());
    ASSERT_EQ(count, 2 + pixels.getWidth() * pixels.getHeight());
    for (size_t y = 0; y < pixels.getHeight(); y += 9)
        for (size_t x = 0; x < pixels.getWidth(); x += 7) {
            const unsigned char* p = pixels.getData() + (y * pixels.getWidth() + x) * 4;
            unsigned long argb = (unsigned long)p[3] << 24 | p[0] << 16 | p[1] << 8 | p[2];
            EXPECT_EQ(values[2 + y * pixels.getWidth() + x] & 0xFFFFFFFFul, argb) << x << "," << y;
        }
    XFree(data);
    closeAllWindows();
}

TEST(PlatformWindowIcon, WithoutAWindowItOnlyWarns) {
    ZB_REQUIRE_DISPLAY();
    LogCapture log;
    closeAllWindows();
    setWindowIcon();
    EXPECT_EQ(log.messages(OF_LOG_WARNING, ""), std::vector<std::string>{"setWindowIcon: there is no current window"});
}
