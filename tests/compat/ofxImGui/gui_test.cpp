// The Dear ImGui binding in a real window: a menu bar drawn in the theme's
// colours, back ends set up again without an abort, input chained through
// the window's own callbacks, fonts that load or fall back.
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "XInput.h"
#include "ofGraphics.h"
#include "ofMainLoop.h"
#include "ofxImGui.h"

// Last: Xlib's macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace {

// A theme with colours of its own and Dear ImGui's sizes, as the editor's.
struct PlainTheme : ofxImGui::BaseTheme {
    explicit PlainTheme(ofColor area) {
        areaColor = area;
        textColor = ofColor(255, 255, 255);
    }
    void setup() override {}
};

const ofColor kRed(200, 40, 90);
const ofColor kGreen(30, 160, 60);
const Rgba kBlack{0, 0, 0, 255};

Rgba opaque(const ofColor& c) { return {c.r, c.g, c.b, 255}; }

// One frame of a menu bar with the File menu, closed.
void menuFrame(ofxImGui::Gui& gui) {
    ASSERT_TRUE(gui.begin());
    if (ImGui::BeginMainMenuBar()) {
        if (ImGui::BeginMenu("File")) {
            ImGui::MenuItem("New", "Ctrl+N");
            ImGui::EndMenu();
        }
        ImGui::EndMainMenuBar();
    }
    gui.end();
}

// Whether some pixel of the rectangle is bright, as text is.
bool anyBright(int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            Rgba p = windowPixel(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) return true;
        }
    return false;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        window = makeWindow(320, 120, "gui");
        ASSERT_TRUE(window);
        window->renderer()->setBackgroundColor(0, 0, 0, 255);
    }
    void TearDown() override {
        window.reset();
        closeAllWindows();
    }
    // A frame drawn by hand: cleared, menu, drawn, then checked.
    void drawnFrame(ofxImGui::Gui& gui) {
        startFrame(window);
        menuFrame(gui);
        gui.draw();
    }
    std::shared_ptr<ofAppBaseWindow> window;
};

TEST_F(GuiTest, MenuBarIsDrawnInTheThemesColoursAndLeavesTheRendererWorking) {
    for (bool autoDraw : {false, true}) {
        SCOPED_TRACE(autoDraw ? "auto draw" : "drawn by the owner");
        ofxImGui::Gui gui;
        gui.setup(new PlainTheme(kRed), autoDraw);
        ASSERT_TRUE(gui.isSetUp());
        // Sizes stay Dear ImGui's when the theme's setup does nothing.
        EXPECT_EQ(ImGui::GetStyle().FramePadding.y, ImGuiStyle().FramePadding.y);

        Rgba bar, below, label = kBlack, rect;
        bool bright = false;
        ofEventListeners l;
        l.push(window->events().draw.newListener([&](ofEventArgs&) { menuFrame(gui); }, 100));
        if (!autoDraw) l.push(window->events().draw.newListener([&](ofEventArgs&) { gui.draw(); }, 10199));
        // Checked after the binding drew, before the swap.
        l.push(window->events().draw.newListener(
            [&](ofEventArgs&) {
                bar = windowPixel(250, 9);
                below = windowPixel(250, 80);
                bright = anyBright(4, 2, 40, 16);
                label = windowPixel(2, 9);
                // Our own drawing after Dear ImGui's still comes out right.
                ofSetColor(0, 0, 255);
                ofFill();
                ofDrawRectangle(100, 60, 20, 20);
                rect = windowPixel(110, 70);
            },
            30000));
        for (int i = 0; i < 2; ++i) window->draw();  // the first frame makes the font texture
        EXPECT_EQ(bar, opaque(kRed));
        EXPECT_EQ(below, kBlack);
        EXPECT_TRUE(bright) << "no text in the menu bar";
        EXPECT_EQ(label, opaque(kRed));
        EXPECT_EQ(rect, (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GuiTest, SetupAgainRestartsTheBackEndsAndInstallsTheNewTheme) {
    ofxImGui::Gui gui;
    gui.setup(new PlainTheme(kRed), false);
    drawnFrame(gui);
    drawnFrame(gui);
    EXPECT_EQ(windowPixel(250, 9), opaque(kRed));

    // As the editor does 1.2 s after start and after an output window closed.
    gui.setup(new PlainTheme(kGreen), false);
    drawnFrame(gui);
    EXPECT_EQ(windowPixel(250, 9), opaque(kGreen));

    // Without a theme the installed one stays.
    gui.setup(nullptr, false);
    drawnFrame(gui);
    EXPECT_EQ(windowPixel(250, 9), opaque(kGreen));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GuiTest, SetupOnANewWindowAfterItsWindowClosed) {
    ofxImGui::Gui gui;
    gui.setup(new PlainTheme(kRed), false);
    drawnFrame(gui);
    window->setWindowShouldClose();
    ofGetMainLoop()->loopOnce();
    ASSERT_TRUE(window->isClosed());
    EXPECT_FALSE(gui.begin());

    window = makeWindow(320, 120, "gui again");
    ASSERT_TRUE(window);
    window->renderer()->setBackgroundColor(0, 0, 0, 255);
    gui.setup(new PlainTheme(kGreen), false);
    drawnFrame(gui);
    drawnFrame(gui);
    EXPECT_EQ(windowPixel(250, 9), opaque(kGreen));
}

TEST_F(GuiTest, WithoutAWindowSetupLogsAnErrorAndFramesDrawNothing) {
    window->setWindowShouldClose();
    ofGetMainLoop()->loopOnce();
    ASSERT_FALSE(ofGetCurrentWindow());
    LogCapture log;
    ofxImGui::Gui gui;
    gui.setup(new PlainTheme(kRed), false);
    EXPECT_FALSE(gui.isSetUp());
    EXPECT_EQ(log.messages(OF_LOG_ERROR, "ofxImGui").size(), 1u);
    EXPECT_FALSE(gui.begin());
    gui.end();
    gui.draw();
}

// Keys sent to the window reach both its own events and Dear ImGui, once
// each, through every set-up; after exit only the window's events get them.
TEST_F(GuiTest, InputIsChainedThroughTheWindowsOwnCallbacks) {
    int presses = 0;
    auto listener = window->events().keyPressed.newListener([&](ofKeyEventArgs& k) {
        if (!k.isRepeat) ++presses;
    });
    ofxImGui::Gui gui;
    auto press = [&](unsigned long keysym) {
        xinput::key(*window, keysym, true);
        xinput::key(*window, keysym, false);
        xinput::flush();
        ofGetMainLoop()->pollEvents();
    };
    int imguiPresses = 0;
    auto pressAndSee = [&](unsigned long keysym) {
        // Dear ImGui's character queue shows what its callbacks received.
        ImGui::SetCurrentContext(gui.context());
        ImGui::GetIO().InputQueueCharacters.resize(0);
        press(keysym);
        ImGui::SetCurrentContext(gui.context());
        imguiPresses = ImGui::GetIO().InputQueueCharacters.Size;
    };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gui.setup(new PlainTheme(kRed), false);
        presses = 0;
        pressAndSee(XK_a);
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(imguiPresses, 1);
    }
    gui.exit();
    presses = 0;
    pressAndSee(XK_b);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(imguiPresses, 0);
}

TEST_F(GuiTest, WantsTheMouseOverTheMenuBarOnly) {
    ofxImGui::Gui gui;
    gui.setup(new PlainTheme(kRed), false);
    Display* d = glfwGetX11Display();
    Window w = glfwGetX11Window(static_cast<GLFWwindow*>(window->getWindowContext()));
    auto pointerAt = [&](int x, int y) {
        XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
        xinput::flush();
        ofGetMainLoop()->pollEvents();
        for (int i = 0; i < 3; ++i) drawnFrame(gui);  // hover is seen a frame late
        return gui.wantsMouse();
    };
    EXPECT_TRUE(pointerAt(150, 8));
    EXPECT_FALSE(pointerAt(150, 80));
    EXPECT_TRUE(pointerAt(20, 8));
    // Away from where the next tests open their windows.
    Window root = DefaultRootWindow(d);
    XWarpPointer(d, None, root, 0, 0, 0, 0, DisplayWidth(d, 0) - 1, DisplayHeight(d, 0) - 1);
    xinput::flush();
}

TEST_F(GuiTest, FontsThatCannotBeReadWarnAndLeaveTheBuiltInFont) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing", "/nonexistent/fonts/mplus-1c-medium.ttf"},
        {"not a font", std::string(ZB_TEST_DATA_DIR) + "/tiny.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ofxImGui::Gui gui;
        EXPECT_EQ(gui.addFont(c.path, 20, ImGui::GetIO().Fonts->GetGlyphRangesJapanese()), nullptr);
        auto warnings = log.messages(OF_LOG_WARNING, "ofxImGui");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.path), std::string::npos) << warnings[0];
        gui.setup(new PlainTheme(kRed), false);
        drawnFrame(gui);
        drawnFrame(gui);
        EXPECT_EQ(windowPixel(250, 9), opaque(kRed));
        EXPECT_TRUE(anyBright(4, 2, 40, 16));
    }
}

TEST_F(GuiTest, AReadableFontSetsTheMenuBarsHeight) {
    if (std::string(ZB_TEST_TTF).find("NOTFOUND") != std::string::npos) GTEST_SKIP() << "no DejaVuSans.ttf";
    ofxImGui::Gui gui;
    ImFont* font = gui.addFont(ZB_TEST_TTF, 20, ImGui::GetIO().Fonts->GetGlyphRangesJapanese());
    ASSERT_NE(font, nullptr);
    gui.setup(new PlainTheme(kRed), false);
    float height = 0;
    for (int i = 0; i < 2; ++i) {
        startFrame(window);
        ASSERT_TRUE(gui.begin());
        height = ImGui::GetFrameHeight();
        EXPECT_EQ(ImGui::GetFont(), font);
        ImGui::BeginMainMenuBar();
        ImGui::EndMainMenuBar();
        gui.end();
        gui.draw();
    }
    EXPECT_FLOAT_EQ(height, 20 + 2 * ImGuiStyle().FramePadding.y);
    const int bottom = static_cast<int>(height) - 1;
    EXPECT_EQ(windowPixel(250, bottom - 1), opaque(kRed));
    EXPECT_EQ(windowPixel(250, bottom + 3), kBlack);
}

}  // namespace
