// The pane's toggle list: adding rows, the wheel with the list's own numbers,
// and what a click reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compat/ofxDatGui/KitTestSupport.h"
#include "LogCapture.h"
#include "UiGuiTheme.h"
#include "ofxDatGuiToggleScrollView.h"

namespace {

// Set up as the panes do: at (70, 160), 120 wide with full-width labels,
// 380 high; rows 32 high with spacing 1 (the pane list theme).
std::unique_ptr<ofxDatGuiToggleScrollView> paneList(int toggles) {
    // The second argument sets the row count used for the initial auto height.
    auto list = std::make_unique<ofxDatGuiToggleScrollView>("scrolls", 1000);
    list->setTheme(getPaneListTheme());
    list->setPosition(70, 160);
    list->setWidth(120, 1.0f);
    list->setHeight(380);
    for (int i = 0; i < toggles; ++i) {
        // add returns the new toggle, which gets the pane theme and the width itself.
        auto* t = list->add("QUAD" + std::to_string(i + 1));
        t->setTheme(getPaneListTheme());
        t->setWidth(120, 1.0f);
    }
    return list;
}

TEST(ToggleScrollView, StartsAutoSizedForItsRowsAndAddsUncheckedTogglesOneBelowTheOther) {
    ofxDatGuiToggleScrollView list("scrollp", 1000);
    EXPECT_TRUE(list.getAutoHeight());
    // The auto height is rows × (height + spacing) − spacing: 1000 × 27 − 1 = 26999.
    EXPECT_EQ(list.getHeight(), 27 * 1000 - 1);  // kit defaults: 26 high, spacing 1
    list.setTheme(getPaneListTheme());
    EXPECT_EQ(list.getHeight(), 33 * 1000 - 1);
    EXPECT_EQ(list.getWidth(), 80);
    auto* first = list.add("PROJ1");
    EXPECT_EQ(first->getY(), 0);
    EXPECT_FALSE(first->getChecked());
    EXPECT_EQ(first->getWidth(), 80);
    EXPECT_EQ(first->getLabelWidth(), 0);
    // Each new row sits one height plus spacing below the one before: 32 + 1 = 33.
    EXPECT_EQ(list.add("PROJ2")->getY(), 33);
    list.setHeight(380);
    // Setting a height turns auto height off.
    EXPECT_FALSE(list.getAutoHeight());
    // Rows are clipped to the list's own area, given in list coordinates.
    EXPECT_EQ(list.get(1)->getMask(), ofRectangle(0, 0, 80, 380));
}

// Three rows need 3 × 33 − 1 = 98 pixels, which fits in 380, so the wheel moves nothing in either
// direction.
TEST(ToggleScrollView, ThreeRowsInA380HighListDoNotScroll) {
    auto list = paneList(3);
    kittest::scroll(100, 200, -1);
    kittest::scroll(100, 200, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->get(i)->getY(), 33 * i);
}

// Twenty rows need 20 × 33 − 1 = 659 pixels, and 659 − 380 = 279 is the furthest the list can
// scroll. Each notch moves 2 pixels, so 139 notches reach −278 and the 140th stops at −279.
TEST(ToggleScrollView, TwentyRowsScrollTwoPixelsANotchAndStopAtMinus279) {
    auto list = paneList(20);
    kittest::scroll(100, 200, -1);
    EXPECT_EQ(list->getScrollOffset(), -2);
    EXPECT_EQ(list->get(19)->getY(), -2 + 19 * 33);
    int notches = 1;
    while (list->get(0)->getY() > -279 && notches < 1000) {
        kittest::scroll(100, 200, -1);
        ++notches;
    }
    EXPECT_EQ(list->get(0)->getY(), -279);
    EXPECT_EQ(notches, 140);  // 139 notches of 2, then the last pixel
    kittest::scroll(100, 200, -1);
    EXPECT_EQ(list->get(0)->getY(), -279);
    kittest::scroll(100, 200, 1);
    EXPECT_EQ(list->getScrollOffset(), -277);
    EXPECT_EQ(list->get(1)->getY(), -277 + 33);
    // A large upward scroll is clamped back to 0.
    kittest::scroll(100, 200, 500);
    EXPECT_EQ(list->getScrollOffset(), 0);

    // x 69 is one pixel left of the list's left edge at 70, so this notch is ignored. The
    // bottom-right corner (190, 540) still counts as inside.
    kittest::scroll(69, 200, -1);  // just left of the list
    kittest::scroll(190, 540, -1);  // its bottom-right corner: inside
    EXPECT_EQ(list->getScrollOffset(), -2);
    list->setVisible(false);
    // A hidden list ignores the wheel.
    kittest::scroll(100, 200, -1);
    EXPECT_EQ(list->getScrollOffset(), -2);
}

TEST(ToggleScrollView, ScrolledOutRowsTakeNoClicksAndVisibleOnesDo) {
    auto list = paneList(20);
    std::vector<std::string> clicked;
    for (int i = 0; i < list->getNumItems(); ++i)
        list->get(i)->onToggleEvent([&](ofxDatGuiToggleEvent e) { clicked.push_back(e.target->getLabel()); });
    auto updateAll = [&] {
        for (int i = 0; i < list->getNumItems(); ++i) list->get(i)->update();
    };
    // Before scrolling, the list holds rows 0 to 11 in view; y 560 falls below its bottom edge at
    // 540.
    kittest::click(100, 160 + 380 + 20);  // row 12 by position, below the list
    updateAll();
    EXPECT_TRUE(clicked.empty());
    kittest::scroll(100, 200, -200);  // to the bottom
    // At the bottom, local y 375 plus the 279 scrolled gives 654, which lies inside row 19 (627 to
    // 659), that is QUAD20.
    kittest::click(100, 160 + 380 - 5);
    updateAll();
    EXPECT_EQ(clicked, std::vector<std::string>{"QUAD20"});
    list->setVisible(false);
    kittest::click(100, 160 + 380 - 5);
    updateAll();
    EXPECT_EQ(clicked.size(), 1u);
}

TEST(ToggleScrollView, AClickGoesToTheListsCallbackWithItsIndexOrWarnsWithoutOne) {
    auto list = paneList(3);
    std::vector<int> indices;
    list->toggleScrollViewEventCallback = [&](ofxDatGuiToggleScrollViewEvent e) {
        EXPECT_EQ(e.parent, list.get());
        indices.push_back(e.index);
    };
    // The click lands 3 pixels into row 2, so the kit checks that row and reports index 2.
    kittest::click(100, 160 + 33 * 2 + 3);
    for (int i = 0; i < 3; ++i) list->get(i)->update();
    ofxDatGuiToggle stranger("s");
    // A toggle that isn't in the list is reported with index 3, the list's item count.
    list->onToggleEvent(ofxDatGuiToggleEvent(&stranger, true));
    EXPECT_EQ(indices, (std::vector<int>{2, 3}));
    EXPECT_TRUE(list->get(2)->getChecked());

    LogCapture log;
    list->toggleScrollViewEventCallback = nullptr;
    list->onToggleEvent(ofxDatGuiToggleEvent(list->get(0), true));
    // Without a callback set, the event only logs this warning.
    EXPECT_EQ(log.messages(OF_LOG_WARNING), std::vector<std::string>{"[WARNING] :: Event Handler Not Set"});
}

// The list registers a wheel listener when it is built and removes it when destroyed, so the
// listener count goes back to its earlier value.
TEST(ToggleScrollView, StopsListeningToTheWheelWhenDestroyed) {
    const std::size_t before = ofEvents().mouseScrolled.size();
    {
        auto list = paneList(1);
        EXPECT_EQ(ofEvents().mouseScrolled.size(), before + 1);
    }
    EXPECT_EQ(ofEvents().mouseScrolled.size(), before);
}

}  // namespace
