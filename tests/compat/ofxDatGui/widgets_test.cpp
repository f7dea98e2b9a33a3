// The kit's widgets without a window: sizes, the mouse latch, what each
// widget reports and when.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "LogCapture.h"
#include "ofParameter.h"

namespace {

const char* const kNotSet = "[WARNING] :: Event Handler Not Set";

struct LabelWidthCase {
    const char* name;
    int width;
    // Passed to setWidth as given: above 1 it is a pixel count, and at or below 1 it is a fraction
    // of width.
    float labelWidth;
    int expected;
};

// Each case's name becomes the test's name through the lambda at the end of the instantiation.
class LabelWidthRule : public ::testing::TestWithParam<LabelWidthCase> {};

TEST_P(LabelWidthRule, PixelsAboveOneFractionOtherwise) {
    const auto& c = GetParam();
    ofxDatGuiSlider slider("s", 0, 1);
    slider.setWidth(c.width, c.labelWidth);
    EXPECT_EQ(slider.getWidth(), c.width);
    EXPECT_EQ(slider.getLabelWidth(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kit, LabelWidthRule,
                         ::testing::Values(LabelWidthCase{"Pixels", 170, 80, 80},
                                           LabelWidthCase{"WholeWidth", 120, 1.0f, 120},
                                           LabelWidthCase{"Fraction", 170, 0.35f, 59},
                                           LabelWidthCase{"JustAboveOneIsPixels", 200, 1.5f, 1},
                                           LabelWidthCase{"None", 170, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KitComponent, SetThemeReappliesWidthHeightAndLabelColumnFromTheTheme) {
    // The constructor argument is kept as written; init is called once the layout fields are set.
    ofxDatGuiTheme theme(false);
    theme.layout.width = 150;
    theme.layout.height = 40;
    theme.layout.labelWidth = 0.5f;
    theme.init();
    ofxDatGuiButton button("b");
    EXPECT_EQ(button.getWidth(), 270);  // the kit's defaults first
    EXPECT_EQ(button.getHeight(), 26);
    EXPECT_EQ(button.getLabelWidth(), 95);
    button.setTheme(&theme);
    EXPECT_EQ(button.getWidth(), 150);
    EXPECT_EQ(button.getHeight(), 40);
    // 0.5 of the theme's width of 150 gives 75. The default 95 was a pixel value, and it does not
    // carry over.
    EXPECT_EQ(button.getLabelWidth(), 75);
    EXPECT_EQ(button.getTheme(), &theme);
}

// One row of mouse input before an update, and whether the button clicks.
struct ClickCase {
    const char* name;
    // Each step is a letter and a point; the update step ignores its point.
    std::vector<std::pair<char, glm::vec2>> steps;  // 'p' press, 'r' release, 'm' move, 'u' update
    int clicks;
};

class ButtonClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClicks, APressCountsOnlyOnItsDownEdgeInsideAndClicksOnReleaseInside) {
    ofxDatGuiButton button("b");
    // The button covers x 100 to 369 and y 100 to 125 inclusive.
    button.setPosition(100, 100);  // 270 x 26
    int clicks = 0;
    button.onButtonEvent([&](ofxDatGuiButtonEvent e) {
        EXPECT_EQ(e.target, &button);
        ++clicks;
    });
    // Updates once before any input, so each case starts from a frame with no press.
    button.update();
    for (const auto& [what, at] : GetParam().steps) {
        switch (what) {
            case 'p': kittest::press(at.x, at.y); break;
            case 'r': kittest::release(at.x, at.y); break;
            case 'm': kittest::drag(at.x, at.y); break;
            case 'u': button.update(); break;
        }
    }
    // Reports whatever press and release happened after the last 'u' step.
    button.update();
    button.update();  // a second update in the same frame changes nothing
    EXPECT_EQ(clicks, GetParam().clicks);
}

// 'edge' is the last pixel inside, at 100 + 270 − 1 and 100 + 26 − 1. The point {150, 126} in
// PressBelow is the first row below the button.
const glm::vec2 in{150, 110}, out{50, 50}, edge{369, 125};
// TwoClicksBetweenFrames gives 2, so each press-release pair is counted even with no update
// between them. PressOutsideMovedIn gives 0: a press counts only on its down edge inside the
// button, and moving into it later does not start one.
INSTANTIATE_TEST_SUITE_P(
    Kit, ButtonClicks,
    ::testing::Values(ClickCase{"PressAndReleaseBetweenFrames", {{'p', in}, {'r', in}}, 1},
                      ClickCase{"PressAndReleaseInTwoFrames", {{'p', in}, {'u', {}}, {'r', in}}, 1},
                      ClickCase{"TwoClicksBetweenFrames", {{'p', in}, {'r', in}, {'p', in}, {'r', in}}, 2},
                      ClickCase{"LastPixelInside", {{'p', edge}, {'r', edge}}, 1},
                      ClickCase{"PressOutsideMovedIn", {{'p', out}, {'u', {}}, {'m', in}, {'u', {}}, {'r', in}}, 0},
                      ClickCase{"ReleasedOutside", {{'p', in}, {'u', {}}, {'m', out}, {'r', out}}, 0},
                      ClickCase{"PressBelow", {{'p', {150, 126}}, {'r', {150, 126}}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The query is global, so it is set back to nullptr at the end. Otherwise later tests would still
// read the captured local.
TEST(KitInput, NoWidgetTakesAPressWhileTheCaptureQuerySaysTheMouseIsTaken) {
    ofxDatGuiButton button("b");
    int clicks = 0;
    button.onButtonEvent([&](ofxDatGuiButtonEvent) { ++clicks; });
    bool captured = true;
    ofxDatGui::setMouseCaptureQuery([&] { return captured; });
    kittest::click(10, 10);
    button.update();
    EXPECT_EQ(clicks, 0);
    captured = false;
    kittest::click(10, 10);
    button.update();
    EXPECT_EQ(clicks, 1);
    ofxDatGui::setMouseCaptureQuery(nullptr);
}

// The click before update(false) is not reported then. The plain update after it does not report
// that click either.
TEST(KitInput, HiddenWidgetsAndUpdatesWithoutEventsTakeNoClick) {
    ofxDatGuiButton button("b");
    int clicks = 0;
    button.onButtonEvent([&](ofxDatGuiButtonEvent) { ++clicks; });
    button.setVisible(false);
    kittest::click(10, 10);
    button.update();
    button.setVisible(true);
    kittest::click(10, 10);
    button.update(false);
    button.update();
    EXPECT_EQ(clicks, 0);
}

// The press happens before the button exists, so the button never sees its down edge. The release
// alone does not make a click.
TEST(KitInput, AWidgetMadeAfterAPressDoesNotSeeIt) {
    kittest::press(10, 10);
    ofxDatGuiButton button("b");
    int clicks = 0;
    button.onButtonEvent([&](ofxDatGuiButtonEvent) { ++clicks; });
    kittest::release(10, 10);
    button.update();
    EXPECT_EQ(clicks, 0);
}

TEST(KitToggle, AClickFlipsTheStateThenReportsItAndWithoutAHandlerWarns) {
    ofxDatGuiToggle toggle("t", true);
    std::vector<bool> reported;
    toggle.onToggleEvent([&](ofxDatGuiToggleEvent e) {
        EXPECT_EQ(e.target, &toggle);
        // The handler runs after the flip: a toggle made checked reports false first, then true.
        EXPECT_EQ(e.checked, toggle.getChecked());  // already flipped
        reported.push_back(e.checked);
    });
    kittest::click(10, 10);
    toggle.update();
    kittest::click(10, 10);
    toggle.update();
    EXPECT_EQ(reported, (std::vector<bool>{false, true}));

    LogCapture log;
    // With no checked value this toggle starts unchecked. The click below still flips it to true
    // without a handler, and it logs the warning once.
    ofxDatGuiToggle bare("t");
    kittest::click(10, 10);
    bare.update();
    EXPECT_TRUE(bare.getChecked());
    EXPECT_EQ(log.messages(OF_LOG_WARNING), std::vector<std::string>{kNotSet});
}

TEST(KitSlider, SetValueClampsAndReportsNothing) {
    // The arguments are label, min, max and value.
    ofxDatGuiSlider slider("s", 0.1f, 1.5f, 0.3);
    int reports = 0;
    slider.onSliderEvent([&](ofxDatGuiSliderEvent) { ++reports; });
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.3);
    // Clamped to max 1.5 and then to min 0.1. setValue raises no event, so 'reports' stays 0.
    slider.setValue(7);
    EXPECT_FLOAT_EQ(static_cast<float>(slider.getValue()), 1.5f);
    slider.setValue(-7);
    EXPECT_FLOAT_EQ(static_cast<float>(slider.getValue()), 0.1f);
    EXPECT_EQ(reports, 0);
    EXPECT_DOUBLE_EQ(ofxDatGuiSlider("m", 0, 1).getValue(), 0.5);  // the middle without a value
}

TEST(KitSlider, APressAndADragOnTheBarSetTheValueAndReportIt) {
    ofxDatGuiSlider slider("s", 0, 100, 50);
    // A label of 100 pixels plus the default padding of 2 puts the bar's left end at x 102.
    slider.setWidth(300, 100);  // bar from 102 to the value box
    std::vector<float> values;
    slider.onSliderEvent([&](ofxDatGuiSliderEvent e) { values.push_back(e.value); });
    kittest::press(102, 10);  // the bar's left end
    slider.update();
    // x 1000 is past the bar's right end, so the value clamps to the maximum, 100.
    kittest::drag(1000, 10);  // far right: the maximum
    slider.update();
    kittest::release(1000, 10);
    slider.update();
    // The release adds no third value: only the press and the drag report.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0], 0);
    EXPECT_FLOAT_EQ(values[1], 100);
    EXPECT_DOUBLE_EQ(slider.getValue(), 100);
}

// The slider takes its label, range and value from the parameter. Setting it from the bar goes
// through the parameter, and assigning the parameter moves the slider.
TEST(KitSlider, BoundToAParameterItSetsItRunningItsListenersAndFollowsIt) {
    ofParameter<float> zoom;
    zoom.set("- <-> +", 0.3f, 0.1f, 1.5f);
    std::vector<float> heard;
    auto listener = zoom.newListener([&](float& v) { heard.push_back(v); });
    ofxDatGuiSlider slider(zoom);
    EXPECT_EQ(slider.getLabel(), "- <-> +");
    EXPECT_FLOAT_EQ(slider.getMin(), 0.1f);
    EXPECT_FLOAT_EQ(slider.getMax(), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(slider.getValue()), 0.3f);

    LogCapture log;
    slider.setWidth(300, 100);
    kittest::click(102, 10);
    slider.update();
    ASSERT_EQ(heard.size(), 1u);
    // A click at the bar's left end gives the parameter's minimum, 0.1.
    EXPECT_FLOAT_EQ(heard[0], 0.1f);
    EXPECT_FLOAT_EQ(zoom.get(), 0.1f);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING).empty());  // the parameter is its handler

    zoom = 1.2f;
    EXPECT_FLOAT_EQ(static_cast<float>(slider.getValue()), 1.2f);
}

TEST(KitTextInput, TypingEditsUtf8TextAndReturnReportsIt) {
    ofxDatGuiTheme theme(false);
    // With upper-casing off, typed letters keep their case.
    theme.layout.textInput.forceUpperCase = false;
    theme.init();
    ofxDatGuiTextInput input("label", "ab");
    input.setTheme(&theme);
    std::vector<std::string> reported;
    input.onTextInputEvent([&](ofxDatGuiTextInputEvent e) {
        EXPECT_EQ(e.target, &input);
        reported.push_back(e.text);
    });
    kittest::type(U"x");
    // Keys reach the text only while the input has focus. isAnyFocused is static, so it covers
    // every input.
    EXPECT_EQ(input.getText(), "ab");  // not focused yet
    EXPECT_FALSE(ofxDatGuiTextInput::isAnyFocused());

    // The point (200, 10) is inside the input at its default place, right of the label column, so
    // the click gives it focus.
    kittest::click(200, 10);
    input.update();
    EXPECT_TRUE(input.getFocused());
    EXPECT_TRUE(ofxDatGuiTextInput::isAnyFocused());
    kittest::type(U"cあ");
    EXPECT_EQ(input.getText(), "abcあ");
    // The UTF-8 text loses all three bytes of あ, not one.
    kittest::key(OF_KEY_BACKSPACE);  // the whole three-byte character
    EXPECT_EQ(input.getText(), "abc");
    kittest::key(OF_KEY_HOME);
    kittest::key(OF_KEY_DEL);
    kittest::key(OF_KEY_RIGHT);
    kittest::type(U"日");
    kittest::key(OF_KEY_LEFT);
    kittest::key(OF_KEY_LEFT);
    kittest::type(U"-");
    kittest::key(OF_KEY_END);
    kittest::type(U"!");
    // Trace: HOME then DEL gives "bc". RIGHT then 日 gives "b日c". Two LEFTs bring the cursor to the
    // start, and '-' gives "-b日c". END then '!' gives the result.
    EXPECT_EQ(input.getText(), "-b日c!");
    kittest::key(OF_KEY_RETURN);
    EXPECT_EQ(reported, std::vector<std::string>{"-b日c!"});
    // RETURN reports the text and keeps the focus.
    EXPECT_TRUE(input.getFocused());

    kittest::click(200, 300);  // elsewhere
    input.update();
    EXPECT_FALSE(input.getFocused());
    EXPECT_FALSE(ofxDatGuiTextInput::isAnyFocused());
}

TEST(KitTextInput, TheKitDefaultThemeUpperCasesTypedLetters) {
    ofxDatGuiTextInput input("label");
    input.setFocused(true);
    kittest::type(U"ab1é");
    // Only ASCII letters change case here: 'é' stays as typed.
    EXPECT_EQ(input.getText(), "AB1é");
    // Hiding a focused input clears what isAnyFocused reports.
    input.setVisible(false);
    EXPECT_FALSE(ofxDatGuiTextInput::isAnyFocused());
}

TEST(KitDropdown, APressOpensItAPickSelectsClosesAndReportsAndWhileOpenItIsTaller) {
    ofxDatGui panel(0, 0);
    auto* dropdown = panel.addDropdown("Flip", {"Flip: None", "Flip: Horizontal", "Flip: Vertical"});
    auto* below = panel.addButton("Delete");
    std::vector<int> picks;
    dropdown->onDropdownEvent([&](ofxDatGuiDropdownEvent e) {
        EXPECT_EQ(e.target, dropdown);
        picks.push_back(e.child);
    });
    dropdown->select(1);
    EXPECT_EQ(dropdown->getSelectedIndex(), 1);
    panel.update();
    // Each row is 26 high with a 1-pixel margin, so the button sits at 27.
    EXPECT_EQ(below->getY(), 27);

    kittest::click(20, 10);
    panel.update();
    EXPECT_TRUE(dropdown->getIsExpanded());
    // Open, the dropdown is one header row plus three option rows.
    EXPECT_EQ(dropdown->getHeight(), 4 * 26);
    EXPECT_EQ(below->getY(), 4 * 26 + 1);  // the rows below moved

    // y 83 falls in the fourth row (78 to 103), which is option index 2.
    kittest::click(20, 26 * 3 + 5);  // the third option
    panel.update();
    EXPECT_FALSE(dropdown->getIsExpanded());
    // Only the pick reports: the earlier select(1) added nothing.
    EXPECT_EQ(picks, std::vector<int>{2});
    EXPECT_EQ(dropdown->getSelectedIndex(), 2);
    EXPECT_EQ(below->getY(), 27);

    // An index with no option clears the selection to −1 rather than keeping 2.
    dropdown->select(9);  // no such option: no choice
    EXPECT_EQ(dropdown->getSelectedIndex(), -1);
}

TEST(KitPanel, WidgetsStackWithTheMarginAndReportToThePanelUntilGivenTheirOwnHandler) {
    ofxDatGui panel(10, 20);
    auto* a = panel.addButton("a");
    auto* brk = panel.addBreak();
    auto* b = panel.addToggle("b");
    EXPECT_EQ(a->getY(), 20);
    // The button at 20 is 26 high, plus the 1-pixel margin, so the break starts at 47.
    EXPECT_EQ(brk->getY(), 47);
    EXPECT_EQ(b->getY(), 47 + brk->getHeight() + 1);
    EXPECT_EQ(b->getX(), 10);

    std::vector<std::string> heard;
    panel.onButtonEvent([&](ofxDatGuiButtonEvent e) { heard.push_back("panel " + e.target->getLabel()); });
    kittest::click(15, 25);
    panel.update();
    // Once the button has its own handler, the panel's handler no longer hears it; the second
    // click reaches only "own".
    a->onButtonEvent([&](ofxDatGuiButtonEvent e) { heard.push_back("own " + e.target->getLabel()); });
    kittest::click(15, 25);
    panel.update();
    EXPECT_EQ(heard, (std::vector<std::string>{"panel a", "own a"}));

    panel.setVisible(false);
    kittest::click(15, 25);
    panel.update();
    EXPECT_EQ(heard.size(), 2u);
    // Once shown again the click made while hidden stays lost.
    panel.setVisible(true);
    panel.update();
    EXPECT_EQ(heard.size(), 2u);
    kittest::click(15, 25);
    panel.update();
    EXPECT_EQ(heard.size(), 3u);
}

TEST(KitPanel, PanelsUpdateBeforeTheApplicationsListeners) {
    std::vector<std::string> order;
    // OF_EVENT_ORDER_APP puts this listener after the panel's update, which reports the click
    // first.
    auto app = ofEvents().update.newListener([&](ofEventArgs&) { order.push_back("app"); }, OF_EVENT_ORDER_APP);
    ofxDatGui panel(0, 0);
    panel.addButton("b")->onButtonEvent([&](ofxDatGuiButtonEvent) { order.push_back("panel click"); });
    kittest::click(5, 5);
    ofEvents().notifyUpdate();
    EXPECT_EQ(order, (std::vector<std::string>{"panel click", "app"}));
}

struct ScreenCase {
    const char* name;
    int width, height;
    // The scale expected for this screen size: 1 up to 2560 × 1440, 2 from 2560 × 1600.
    float factor;
};

class ThemeInit : public ::testing::TestWithParam<ScreenCase> {
protected:
    // Resets the global screen size, so later tests build unscaled themes.
    void TearDown() override { ofxDatGuiTheme::setScreenSize(0, 0); }
};

TEST_P(ThemeInit, DoublesOnABigScreenOnceFromTheValuesSetSinceTheLastInit) {
    const auto& c = GetParam();
    ofxDatGuiTheme::setScreenSize(c.width, c.height);
    ofxDatGuiTheme theme;
    EXPECT_FLOAT_EQ(theme.layout.width, 270 * c.factor);
    EXPECT_FLOAT_EQ(theme.layout.height, 26 * c.factor);
    EXPECT_FLOAT_EQ(theme.layout.labelWidth, 95 * c.factor);
    EXPECT_FLOAT_EQ(theme.font.size, 6 * c.factor);
    // A second init with nothing changed keeps the values: there is no second doubling.
    theme.init();  // again, unchanged: no second doubling
    EXPECT_FLOAT_EQ(theme.layout.width, 270 * c.factor);
    EXPECT_FLOAT_EQ(theme.font.size, 6 * c.factor);
    // The scale applies once more, to the new values only. Height and padding stay at their
    // one-time scaled values, not doubled again.
    theme.layout.width = 120;  // a new base for the width only
    theme.font.size = 8;
    theme.init();
    EXPECT_FLOAT_EQ(theme.layout.width, 120 * c.factor);
    EXPECT_FLOAT_EQ(theme.font.size, 8 * c.factor);
    EXPECT_FLOAT_EQ(theme.layout.height, 26 * c.factor);
    EXPECT_FLOAT_EQ(theme.layout.padding, 2 * c.factor);
    ASSERT_NE(theme.font.ptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kit, ThemeInit,
                         ::testing::Values(ScreenCase{"FullHd", 1920, 1080, 1}, ScreenCase{"Wide", 2560, 1440, 1},
                                           ScreenCase{"Big", 2560, 1600, 2}, ScreenCase{"Bigger", 3840, 2160, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KitTheme, TheDefaultsAreTheKitsAndTheDefaultThemeIsShared) {
    const ofxDatGuiTheme* t = ofxDatGuiTheme::defaultTheme();
    // Both calls return the same object.
    EXPECT_EQ(t, ofxDatGuiTheme::defaultTheme());
    EXPECT_TRUE(t->stripe.visible);
    EXPECT_FALSE(t->border.visible);
    EXPECT_EQ(t->border.width, 1);
    EXPECT_EQ(t->border.color, ofColor(0, 0, 0));
    // Padding 2 and vMargin 1 are the values behind the slider bar's start at 102 and the 27-pixel
    // row step in the tests above.
    EXPECT_FLOAT_EQ(t->layout.padding, 2);
    EXPECT_FLOAT_EQ(t->layout.vMargin, 1);
    EXPECT_TRUE(t->layout.upperCaseLabels);
    EXPECT_TRUE(t->layout.textInput.forceUpperCase);
    EXPECT_EQ(t->font.file, "fonts/kit-sans.ttf");
    EXPECT_EQ(t->color.slider.fill, ofColor(0x2F, 0xA1, 0xD6));
    EXPECT_EQ(t->color.slider.text, ofColor(0x2F, 0xA1, 0xD6));
    EXPECT_EQ(t->color.textInput.text, ofColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(t->color.guiBackground, ofColor(0x30, 0x30, 0x30));
    EXPECT_EQ(t->color.background, ofColor(0x1A, 0x1A, 0x1A));
}

}  // namespace
