// The editor's scroll-view operations: attaching widgets of any kind, laying
// out only the visible ones, forwarding toggle clicks, and the wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compat/ofxDatGui/KitTestSupport.h"
#include "LogCapture.h"

namespace {

// The exact warning the kit logs when a toggle event reaches a view whose handler is empty. The
// last check of the click test compares it whole, so any change to the wording fails that test.
const char* const kNotSet = "[WARNING] :: Event Handler Not Set";

// As the property panels set it up: 170 wide, 380 high, at (20, 500).
struct PanelView : ::testing::Test {
    // Per the last test, the second argument sets how many rows the automatic height covers: 6
    // gives 27 * 6 - 1. Here SetUp's setHeight replaces that with a fixed 380.
    ofxDatGuiScrollView view{"scroll", 1000};
    void SetUp() override {
        view.setPosition(20, 500);
        // Only the 170 reaches the attached widgets: they report that width and a label width of
        // 0.
        view.setWidth(170, 80);
        view.setHeight(380);
    }
};

TEST_F(PanelView, AttachPlacesEachWidgetBelowTheLastAndGivesItTheViewsMaskThemeAndWidth) {
    ofxDatGuiTheme control(false);
    control.layout.height = 32;
    control.init();
    // The test never deletes this widget; once attached, the view keeps it among its items.
    auto* first = new ofxDatGuiButton("a");
    view.attach(first);
    EXPECT_EQ(first->getX(), 0);
    EXPECT_EQ(first->getY(), 0);
    // The new theme makes the first widget 32 high. The label added next goes at 32 + 1 spacing =
    // 33, so placement uses the last widget's height at the moment of adding.
    first->setTheme(&control);  // 32 high now
    auto* second = view.addLabel("b");
    EXPECT_EQ(second->getY(), 33);
    EXPECT_EQ(second->getWidth(), 170);
    EXPECT_EQ(second->getLabelWidth(), 0);
    // The mask is the view's screen rectangle, not the widget's own rectangle, so drawing and
    // clicks are cut to the view.
    EXPECT_EQ(second->getMask(), ofRectangle(20, 500, 170, 380));
    EXPECT_EQ(second->getTheme(), view.getTheme());
    EXPECT_EQ(view.getNumItems(), 2);
    EXPECT_EQ(view.getHeight(), 380);  // fixed: attaching sizes nothing
}

TEST_F(PanelView, TheAddFunctionsMakeTheirWidgetsAsAsked) {
    auto* brk = view.addBreak();
    EXPECT_EQ(brk->getName(), "break");
    auto* slider = view.addSlider("Top Width", 0, 1, 0.25f);
    EXPECT_DOUBLE_EQ(slider->getValue(), 0.25);
    EXPECT_FLOAT_EQ(slider->getMax(), 1);
    auto* toggle = view.addToggle("Soft Edge", true);
    EXPECT_TRUE(toggle->getChecked());
    EXPECT_FALSE(view.addToggle("x", false)->getChecked());
    EXPECT_EQ(view.addButton("Delete")->getLabel(), "Delete");
}

// Default buttons are 26 high plus 1 of spacing, so rows start every 27: c starts at 2 * 27 = 54.
TEST_F(PanelView, LayoutClosesUpHiddenWidgetsAndKeepsTheirOldPlace) {
    auto* a = view.addButton("a");
    auto* b = view.addButton("b");
    auto* c = view.addButton("c");
    EXPECT_EQ(c->getY(), 54);
    b->setVisible(false);
    view.layout();
    EXPECT_EQ(a->getY(), 0);
    // Layout passes over a hidden widget without moving it, so it keeps its y of 27.
    EXPECT_EQ(b->getY(), 27);  // untouched
    EXPECT_EQ(c->getY(), 27);  // where b was
    b->setVisible(true);
    view.layout();
    EXPECT_EQ(c->getY(), 54);
}

// Row 0 is the label, row 1 (27 to 52) the button and row 2 (54 to 80) the toggle. The two clicks
// land 5 pixels into rows 1 and 2, and they only take effect in the update loop that follows.
TEST_F(PanelView, ToggleAndButtonClicksReachTheViewsHandlerWithTheirIndex) {
    view.addLabel("a");
    auto* button = view.addButton("b");
    auto* toggle = view.addToggle("c", false);
    std::vector<std::pair<int, ofxDatGuiButton*>> heard;
    view.onScrollViewEvent([&](ofxDatGuiScrollViewEvent e) {
        EXPECT_EQ(e.parent, &view);
        heard.emplace_back(e.index, e.target);
    });
    kittest::click(30, 500 + 27 + 5);
    kittest::click(30, 500 + 54 + 5);
    for (const auto& w : view.getItems()) w->update();
    ofxDatGuiToggle stranger("s");
    // A toggle that is not in the view is reported with index 3, the number of widgets.
    view.onToggleEvent(ofxDatGuiToggleEvent(&stranger, true));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_pair(1, static_cast<ofxDatGuiButton*>(button)));
    EXPECT_EQ(heard[1], std::make_pair(2, static_cast<ofxDatGuiButton*>(toggle)));
    EXPECT_TRUE(toggle->getChecked());
    EXPECT_EQ(heard[2].first, 3);  // not in the view: the number of widgets

    LogCapture log;
    // An empty function clears the handler. The next toggle event then logs the warning once
    // instead of calling anything.
    view.onScrollViewEvent(std::function<void(ofxDatGuiScrollViewEvent)>());
    view.onToggleEvent(ofxDatGuiToggleEvent(toggle, true));
    EXPECT_EQ(log.messages(OF_LOG_WARNING), std::vector<std::string>{kNotSet});
}

// The view spans x 20 to 190 and y 500 to 880. The first click is at y 890: by its own position it
// is on row 14 (390 / 27), but the view is not there. The second click is at x 10, left of the
// view.
TEST_F(PanelView, ClicksCountOnlyInsideTheViewAndRelativeToIt) {
    int clicks = 0;
    for (int i = 0; i < 20; ++i) view.addButton("b")->onButtonEvent([&](ofxDatGuiButtonEvent) { ++clicks; });
    kittest::click(30, 500 + 380 + 10);  // on row 14 by its own position, but below the view
    kittest::click(10, 505);             // left of the view
    for (const auto& w : view.getItems()) w->update();
    EXPECT_EQ(clicks, 0);
    kittest::click(30, 505);
    for (const auto& w : view.getItems()) w->update();
    EXPECT_EQ(clicks, 1);
}

// The break goes after 10 rows of 27, so at 270. The content ends at 270 + 10 = 280, and with the
// height at 200 the lowest offset is 200 - 280 = -80.
TEST_F(PanelView, TheWheelScrollsRowsOfMixedHeightsBetweenTheTopAndTheLastRow) {
    // 10 rows of 26 and a break of 10 with spacing 1: 280 + 10 = 290 high.
    for (int i = 0; i < 10; ++i) view.addButton("b");
    auto* brk = view.addBreak();
    brk->setHeight(10);
    view.setHeight(200);
    view.layout();
    EXPECT_EQ(brk->getY(), 270);
    const int lowest = 200 - 280;  // rect height - (last y + its height - top)

    // Upward wheel movement at the top is clamped at offset 0.
    kittest::scroll(30, 600, 1);  // already at the top
    EXPECT_EQ(view.get(0)->getY(), 0);
    // One notch moves the rows by 2 pixels.
    kittest::scroll(30, 600, -1);
    EXPECT_EQ(view.getScrollOffset(), -2);
    EXPECT_EQ(view.get(0)->getY(), -2);
    EXPECT_EQ(brk->getY(), 268);
    // One hundred notches would give -200; the offset is clamped at lowest (-80).
    kittest::scroll(30, 600, -100);
    EXPECT_EQ(view.getScrollOffset(), lowest);
    kittest::scroll(30, 600, -1);
    EXPECT_EQ(view.getScrollOffset(), lowest);
    kittest::scroll(30, 600, 1);
    EXPECT_EQ(view.getScrollOffset(), lowest + 2);
    view.layout();  // starts from the offset
    EXPECT_EQ(view.get(0)->getY(), lowest + 2);

    // x 10 is left of the view and y 900 below its bottom at 700 (500 + 200); neither scroll
    // counts.
    kittest::scroll(10, 600, 1);  // outside: nothing
    kittest::scroll(30, 900, 1);
    view.setVisible(false);  // hidden: nothing
    kittest::scroll(30, 600, 1);
    EXPECT_EQ(view.getScrollOffset(), lowest + 2);
    view.setVisible(true);
    // The top-left corner (20, 500) counts as inside. A hundred notches up from -78 clamp at 0.
    kittest::scroll(20, 500, 100);  // on the corner: inside
    EXPECT_EQ(view.getScrollOffset(), 0);
}

// Six rows give 27 * 6 - 1 = 161 with a default width of 270. Changing the width leaves an
// automatic height alone; setting the height turns automatic height off for good.
TEST(KitScrollView, AutoHeightFollowsTheRowsUntilTheHeightIsSet) {
    ofxDatGuiScrollView view("source", 6);
    EXPECT_TRUE(view.getAutoHeight());
    EXPECT_EQ(view.getHeight(), 27 * 6 - 1);
    EXPECT_EQ(view.getWidth(), 270);
    view.setWidth(170, 1.0f);
    EXPECT_EQ(view.getHeight(), 27 * 6 - 1);
    view.setHeight(390);
    EXPECT_FALSE(view.getAutoHeight());
    view.setWidth(100, 1.0f);
    EXPECT_EQ(view.getHeight(), 390);
    EXPECT_EQ(view.getSpacing(), 1);
}

}  // namespace
