// The input state that widgets poll: modifier groups held by either key, the
// mouse position and the one before it, the buttons, and the wheel. (Files
// dropped through XDND: tests/tools.)
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "GlTestSupport.h"
#include "XInput.h"
#include "ofCoreEvents.h"
#include "ofMainLoop.h"

namespace {

// Checks the polled input state after X events sent with xinput. Either key of a modifier pair
// holds its group and only that group, and a group stays held until both keys are up. The mouse
// position, previous position, buttons and wheel scrolls must match what was sent. deliver()
// flushes what xinput sent, polls the main loop so the events are handled, then makes the test
// window current again before any ofGet call reads the state.
class GlInputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        window = makeWindow(200, 150, "input state");
        ASSERT_TRUE(window);
    }
    void TearDown() override { closeAllWindows(); }

    void deliver() {
        xinput::flush();
        ofGetMainLoop()->pollEvents();
        ofGetMainLoop()->setCurrentWindow(window);
    }

    std::shared_ptr<ofAppBaseWindow> window;
};

TEST_F(GlInputStateTest, AModifierGroupIsHeldWhileEitherOfItsKeysIs) {
    struct Case {
        unsigned long keysym;
        int group;
    };
    const Case cases[] = {{XK_Shift_L, OF_KEY_SHIFT},     {XK_Shift_R, OF_KEY_SHIFT},
                          {XK_Control_L, OF_KEY_CONTROL}, {XK_Control_R, OF_KEY_CONTROL},
                          {XK_Super_L, OF_KEY_SUPER},     {XK_Super_R, OF_KEY_SUPER}};
    const int groups[] = {OF_KEY_SHIFT, OF_KEY_CONTROL, OF_KEY_SUPER};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        xinput::key(*window, c.keysym, true);
        deliver();
        // Only the pressed key's group reports held; for example Control_R makes OF_KEY_CONTROL
        // true and OF_KEY_SHIFT and OF_KEY_SUPER false.
        for (int g : groups) EXPECT_EQ(ofGetKeyPressed(g), g == c.group) << "group " << g;
        xinput::key(*window, c.keysym, false);
        deliver();
        EXPECT_FALSE(ofGetKeyPressed(c.group));
        // With no argument ofGetKeyPressed asks whether any key is down, so each release must
        // leave none held.
        EXPECT_FALSE(ofGetKeyPressed());
    }
    // Both held, one let go: still held.
    xinput::key(*window, XK_Shift_L, true);
    xinput::key(*window, XK_Shift_R, true);
    xinput::key(*window, XK_Shift_L, false);
    // All three events arrive in one poll, in the order left down, right down, left up.
    deliver();
    EXPECT_TRUE(ofGetKeyPressed(OF_KEY_SHIFT));
    xinput::key(*window, XK_Shift_R, false);
    deliver();
    EXPECT_FALSE(ofGetKeyPressed(OF_KEY_SHIFT));
}

TEST_F(GlInputStateTest, MousePositionPreviousPositionButtonsAndTheWheel) {
    std::vector<float> scrolls;
    auto listener = window->events().mouseScrolled.newListener([&](ofMouseEventArgs& e) {
        EXPECT_EQ(e.type, ofMouseEventArgs::Scrolled);
        scrolls.push_back(e.scrollY);
    });
    // Two motions before one poll: the later one sets the position and the earlier one becomes the
    // previous position.
    xinput::motion(*window, 10, 20);
    xinput::motion(*window, 35, 47);
    deliver();
    EXPECT_EQ(ofGetMouseX(), 35);
    EXPECT_EQ(ofGetMouseY(), 47);
    EXPECT_EQ(ofGetPreviousMouseX(), 10);
    EXPECT_EQ(ofGetPreviousMouseY(), 20);
    EXPECT_FALSE(ofGetMousePressed());

    // X11 button 1 is reported as OF_MOUSE_BUTTON_LEFT and not as the right button.
    xinput::button(*window, 1, true, 35, 47);
    deliver();
    EXPECT_TRUE(ofGetMousePressed());
    EXPECT_TRUE(ofGetMousePressed(OF_MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(ofGetMousePressed(OF_MOUSE_BUTTON_RIGHT));
    xinput::button(*window, 1, false, 35, 47);
    deliver();
    EXPECT_FALSE(ofGetMousePressed());

    // X11 buttons 4 and 5: the wheel up and down, no press of any button.
    xinput::button(*window, 4, true, 35, 47);
    xinput::button(*window, 4, false, 35, 47);
    xinput::button(*window, 5, true, 35, 47);
    xinput::button(*window, 5, false, 35, 47);
    deliver();
    // Four events give two entries, button 4 as scrollY 1 and button 5 as -1, one per press and
    // release pair.
    EXPECT_EQ(scrolls, (std::vector<float>{1, -1}));
    EXPECT_FALSE(ofGetMousePressed());
}

}  // namespace
