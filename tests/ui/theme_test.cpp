// The editor's five themes: one instance each, and the values they carry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UiGuiTheme.h"

namespace {

// The expected settings for one accessor. Values shared by every theme are checked directly in the
// test body instead.
struct ThemeCase {
    const char* name;
    std::function<ofxDatGuiTheme*()> accessor;
    bool stripe, border, upperCaseLabels, upperCaseText;
    float width, height, padding;
    const char* fontFile;
    float fontSize;
    ofColor borderColor, background, sliderFill, sliderText, inputText;
};

// Shared colours for the table. Several themes differ only in which of these they use.
const ofColor kBlack(0, 0, 0), kWhite(255, 255, 255), kKitBlue(0x2F, 0xA1, 0xD6), kGreen(0, 0xFF, 0),
    kYellow(0xFF, 0xFF, 0x82), kKitBackground(0x1A, 0x1A, 0x1A);
const char* const kMplus = "fonts/mplus-1c-medium.ttf";

class EditorThemes : public ::testing::TestWithParam<ThemeCase> {};

// Two calls to an accessor must return the same pointer, which is what "one instance each" means
// here.
TEST_P(EditorThemes, AreOneInstanceEachWithTheirSettings) {
    const auto& c = GetParam();
    ofxDatGuiTheme* t = c.accessor();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, c.accessor());
    EXPECT_EQ(t->stripe.visible, c.stripe);
    EXPECT_EQ(t->border.visible, c.border);
    // Border width, label width, vertical margin and the GUI background are the same in all five
    // themes, so they are not in the table.
    EXPECT_EQ(t->border.width, 1);
    EXPECT_EQ(t->border.color, c.borderColor);
    EXPECT_EQ(t->layout.upperCaseLabels, c.upperCaseLabels);
    EXPECT_EQ(t->layout.textInput.forceUpperCase, c.upperCaseText);
    EXPECT_FLOAT_EQ(t->layout.width, c.width);
    EXPECT_FLOAT_EQ(t->layout.height, c.height);
    EXPECT_FLOAT_EQ(t->layout.padding, c.padding);
    EXPECT_FLOAT_EQ(t->layout.labelWidth, 95);
    EXPECT_FLOAT_EQ(t->layout.vMargin, 1);
    EXPECT_EQ(t->font.file, c.fontFile);
    EXPECT_FLOAT_EQ(t->font.size, c.fontSize);
    // A non-null font pointer shows the font file was loaded when the theme was built.
    EXPECT_NE(t->font.ptr, nullptr);
    EXPECT_EQ(t->color.background, c.background);
    EXPECT_EQ(t->color.guiBackground, ofColor(0x30, 0x30, 0x30));
    EXPECT_EQ(t->color.slider.fill, c.sliderFill);
    EXPECT_EQ(t->color.slider.text, c.sliderText);
    EXPECT_EQ(t->color.textInput.text, c.inputText);
}

// Of the five, only PaneList shows a stripe. PaneButton is the only one without a border, and it
// alone has padding 2, a different font at size 6 and a grey background.
INSTANTIATE_TEST_SUITE_P(
    Ui, EditorThemes,
    ::testing::Values(
        ThemeCase{"Gui", getGuiTheme, false, true, false, false, 270, 26, 0, kMplus, 8, kBlack, kKitBackground,
                  kYellow, kWhite, kWhite},
        ThemeCase{"Control", getControlTheme, false, true, false, false, 120, 32, 0, kMplus, 8, kWhite,
                  kKitBackground, kYellow, kWhite, kWhite},
        ThemeCase{"PaneList", getPaneListTheme, true, true, false, true, 80, 32, 0, kMplus, 8, kBlack,
                  kKitBackground, kKitBlue, kKitBlue, kGreen},
        ThemeCase{"PaneButton", getPaneButtonTheme, false, false, false, true, 40, 40, 2, "fonts/kit-sans.ttf", 6,
                  kBlack, ofColor(127, 127, 127), kKitBlue, kKitBlue, kGreen},
        ThemeCase{"Header", getHeaderTheme, false, true, false, false, 270, 26, 0, kMplus, 8, kBlack,
                  kKitBackground, kKitBlue, kKitBlue, kGreen}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes set between a first init and a second one are doubled exactly once by the second init on a
// big screen: 120 becomes 240, 32 becomes 64, label width 95 becomes 190, font 8 becomes 16 and
// the margin 1 becomes 2.
TEST(EditorThemes, OnABigScreenEachSizeIsDoubledOnce) {
    // The screen size is static, so it applies to the theme built next.
    ofxDatGuiTheme::setScreenSize(2560, 1600);
    // Built the way the control theme is: changed after a first init, then
    // initialised again.
    UiGuiTheme t;
    t.layout.width = 120;
    t.layout.height = 32;
    t.font.size = 8;
    t.init();
    // Reset straight after init so the doubling doesn't reach other tests.
    ofxDatGuiTheme::setScreenSize(0, 0);
    EXPECT_FLOAT_EQ(t.layout.width, 240);
    EXPECT_FLOAT_EQ(t.layout.height, 64);
    EXPECT_FLOAT_EQ(t.layout.labelWidth, 190);
    EXPECT_FLOAT_EQ(t.font.size, 16);
    EXPECT_FLOAT_EQ(t.layout.vMargin, 2);
}

}  // namespace
