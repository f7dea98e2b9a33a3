// The kit and the editor's widgets on screen: pixels read back from a window.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "UiGuiTheme.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"
#include "ofUtils.h"
#include "ofxDatGuiToggleScrollView.h"

namespace {

const Rgba kClear{0, 0, 255, 255};

class KitGl : public ::testing::Test {
protected:
    // The kit's themes last as long as the process, and so do the font
    // textures they make: as in the editor, whose main window lives as long,
    // the test windows share their objects with one hidden window that is
    // never closed. Without it a theme made in a window of an earlier run
    // (--gtest_repeat) would bind textures that died with that window.
    static std::shared_ptr<ofAppBaseWindow> lastingWindow() {
        static std::shared_ptr<ofAppBaseWindow> lasting = [] {
            ofGLFWWindowSettings s;
            s.setSize(16, 16);
            s.visible = false;
            s.title = "lasting";
            return ofCreateWindow(s);
        }();
        return lasting;
    }
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        ASSERT_TRUE(lastingWindow());
        window = makeWindow(400, 300, "test", lastingWindow());
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        window->setWindowShouldClose();
        ofGetMainLoop()->loopOnce();
    }
    void frame() {
        window->renderer()->setBackgroundColor(0, 0, 255, 255);
        startFrame(window);
    }
    // Pixels in the rectangle that differ from colour.
    static int countNot(const Rgba& colour, int x, int y, int w, int h) {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += windowPixel(i, j) != colour;
        return n;
    }
    std::shared_ptr<ofAppBaseWindow> window;
};

TEST_F(KitGl, AThousandRowListNeverAllocatesABufferAboveTheTextureLimit) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ofxDatGuiToggleScrollView list("scrolls", 1000);
    list.setTheme(getPaneListTheme());
    for (int i = 0; i < 1000; ++i) list.add("row");
    ASSERT_GT(list.getHeight(), limit);  // 32,999 pixels wanted
    frame();
    list.draw();
    EXPECT_TRUE(list.getBuffer().isAllocated());
    EXPECT_LE(list.getBuffer().getHeight(), limit);
    list.setHeight(380);
    list.draw();
    EXPECT_EQ(list.getBuffer().getHeight(), 380);

    ofxDatGuiScrollView view("scroll", 1000);
    frame();
    view.draw();
    EXPECT_LE(view.getBuffer().getHeight(), limit);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(KitGl, AButtonWithAnImageDrawsOnlyTheImageStretchedAndItsLabelWhenTheLoadFails) {
    ofxDatGuiButton button("Surface");
    button.setTheme(getPaneButtonTheme());  // 40 x 40, grey
    button.setWidth(100, 0);
    button.setPosition(50, 50);
    button.loadImage(ZB_QUADRANTS_PNG, true);  // red, green / blue, white
    ASSERT_TRUE(button.isImageLoaded());
    frame();
    button.draw();
    EXPECT_EQ(windowPixel(52, 52), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(windowPixel(147, 52), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(windowPixel(52, 87), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(windowPixel(147, 87), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(windowPixel(151, 70), kClear);  // the image ends with the button

    button.loadImage("no-such-icon.png", true);
    ASSERT_FALSE(button.isImageLoaded());
    frame();
    button.draw();
    const Rgba grey{127, 127, 127, 255};
    EXPECT_EQ(windowPixel(145, 85), grey);  // the button's own background
    EXPECT_GT(countNot(grey, 50, 55, 100, 30), 20);  // and its label's ink
}

TEST_F(KitGl, AJapaneseLabelIsDrawnInTheEditorsFont) {
    ofxDatGuiLabel label("日本語のラベル");
    label.setTheme(getGuiTheme());
    label.setPosition(10, 10);
    ofxDatGuiLabel empty("");
    empty.setTheme(getGuiTheme());
    empty.setPosition(10, 60);
    frame();
    label.draw();
    empty.draw();
    const Rgba background{0x1A, 0x1A, 0x1A, 255};
    EXPECT_EQ(countNot(background, 12, 62, 200, 22), 0);
    const int ink = countNot(background, 12, 12, 200, 22);
    EXPECT_GT(ink, 100);  // seven glyphs of about 11 pixels
}

// A shape named with megabytes of text, as its entry in the shape list (a
// toggle), on a label and in the text input of its panel: each shows the
// start of the text that fits, exactly as a short text that also runs past
// the widget shows it, and draws nothing past the widget's right edge; the
// text stays whole. A text of many lines draws none below the widget.
TEST_F(KitGl, AHugeLabelShowsTheStartThatFitsAndNothingPastTheWidget) {
    std::string huge = "QUAD 1 ";
    while (huge.size() < (8u << 20)) huge += "abcdefghij";
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<ofxDatGuiComponent>(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"list entry",
         [](const std::string& text) {
             auto toggle = std::make_unique<ofxDatGuiToggle>(text);
             toggle->setTheme(getPaneListTheme());
             toggle->setWidth(200, 1.f);
             return toggle;
         }},
        {"label",
         [](const std::string& text) {
             auto l = std::make_unique<ofxDatGuiLabel>(text);
             l->setTheme(getGuiTheme());
             l->setWidth(200, 1.f);
             return l;
         }},
        {"text input",
         [](const std::string& text) {
             auto input = std::make_unique<ofxDatGuiTextInput>("label", text);
             input->setTheme(getGuiTheme());
             input->setWidth(200, 80);
             return input;
         }},
    };
    constexpr int x = 20, y = 40, right = x + 200;
    std::unique_ptr<ofxDatGuiComponent> widget;
    const auto drawn = [&](const Case& c, const std::string& text) {
        widget = c.make(text);
        widget->setPosition(x, y);
        frame();
        widget->draw();
        std::vector<unsigned char> p(400 * 300 * 4);
        glReadPixels(0, 0, 400, 300, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    // The rightmost column left of `right` where two window images differ.
    const auto lastDifferent = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int last = -1;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            const int column = static_cast<int>(i / 4 % 400);
            if (column < right && !std::equal(&a[i], &a[i] + 4, &b[i])) last = std::max(last, column);
        }
        return last;
    };
    const auto sameColumns = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                                int to) {
        for (std::size_t i = 0; i < a.size(); i += 4)
            if (static_cast<int>(i / 4 % 400) < to && !std::equal(&a[i], &a[i] + 4, &b[i])) return false;
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<unsigned char> shown = drawn(c, huge);
        const std::string& text = widget->getType() == ofxDatGuiType::TEXT_INPUT
                                      ? static_cast<const ofxDatGuiTextInput&>(*widget).getText()
                                      : widget->getLabel();
        EXPECT_EQ(text.size(), huge.size());
        EXPECT_EQ(countNot(kClear, right, 0, 400 - right, 300), 0);
        EXPECT_TRUE(shown == drawn(c, huge.substr(0, 400)));
        // Up to the end of the ink of "QUAD 1" alone, the same pixels.
        const std::vector<unsigned char> start = drawn(c, "QUAD 1");
        const int end = lastDifferent(start, drawn(c, ""));
        ASSERT_GT(end, x + 20);
        EXPECT_TRUE(sameColumns(shown, start, end + 1));
    }

    ofxDatGuiLabel lines("one\ntwo\nthree\nfour\nfive");
    lines.setTheme(getGuiTheme());
    lines.setPosition(x, y);
    frame();
    lines.draw();
    const ofTrueTypeFont* font = getGuiTheme()->font.ptr.get();
    ASSERT_TRUE(font);
    const int below = y + lines.getHeight() - static_cast<int>(std::floor(font->getDescenderHeight()));
    EXPECT_GT(countNot(kClear, x, y, 200, lines.getHeight()), 0);
    EXPECT_EQ(countNot(kClear, 0, below, 400, 300 - below), 0);
}

TEST_F(KitGl, AScrollViewClipsItsWidgetsToItsRectangle) {
    ofxDatGuiScrollView view("scroll", 1000);
    view.setPosition(100, 100);
    view.setWidth(200, 0);
    view.setHeight(100);
    for (int i = 0; i < 10; ++i) view.addButton("row " + std::to_string(i));
    frame();
    view.draw();
    const Rgba row{0x1A, 0x1A, 0x1A, 255};
    EXPECT_EQ(windowPixel(280, 110), row);
    EXPECT_EQ(windowPixel(280, 199), row);     // row 3, cut at the view's bottom
    EXPECT_EQ(windowPixel(280, 201), kClear);  // nothing of rows 3 to 9 below it
    EXPECT_EQ(countNot(kClear, 100, 201, 200, 99), 0);
    EXPECT_EQ(windowPixel(99, 150), kClear);
}

TEST_F(KitGl, TheFirstPanelDrawsAmongTheApplicationsListenersAndTheOthersAfterThem) {
    // Two panels at the same place; an application listener registered
    // between them paints over that place.
    ofxDatGui first(20, 20);
    first.addButton("first")->setBackgroundColor(ofColor(255, 0, 0));
    auto cover = ofEvents().draw.newListener(
        [](ofEventArgs&) {
            ofSetColor(0, 255, 0);
            ofDrawRectangle(0, 0, 400, 100);
        },
        OF_EVENT_ORDER_AFTER_APP);
    ofxDatGui second(20, 60);
    second.addButton("second")->setBackgroundColor(ofColor(255, 255, 0));
    frame();
    window->events().notifyDraw();
    EXPECT_EQ(windowPixel(250, 30), (Rgba{0, 255, 0, 255}));    // first, covered
    EXPECT_EQ(windowPixel(250, 70), (Rgba{255, 255, 0, 255}));  // second, above the cover
    second.setVisible(false);
    frame();
    window->events().notifyDraw();
    EXPECT_EQ(windowPixel(250, 70), (Rgba{0, 255, 0, 255}));
}

}  // namespace
