// A dialog is modal for the program's windows: what the user types or clicks
// into them while it is open never reaches them, what asks them to close or
// resizes them still does. Driven with xdotool on the test X server while the
// message box runs on the main thread, as in the editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "TiedChild.h"
#include "ofAppRunner.h"
#include "ofCoreEvents.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;

// Runs a program to its end (in a child that dies with the test); its first
// line of output goes to `out`.
int run(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::string text;
    const int status = tied::runToEnd(args, &text);
    if (out) *out = text.substr(0, text.find('\n'));
    return status;
}

std::string windowNamed(const std::string& name) {
    std::string id;
    run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", name}, &id);
    return id;
}

struct Seen {
    std::vector<int> pressed, released;
    int clicks = 0, scrolls = 0, exits = 0;
    std::vector<ofResizeEventArgs> resizes;
};

class ModalInput : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        window = makeWindow(320, 240, "zb-modal-input");
        ASSERT_TRUE(window);
        ofCoreEvents& e = window->events();
        listeners.push(e.keyPressed.newListener([this](ofKeyEventArgs& k) { seen.pressed.push_back(k.key); }));
        listeners.push(e.keyReleased.newListener([this](ofKeyEventArgs& k) { seen.released.push_back(k.key); }));
        listeners.push(e.mousePressed.newListener([this](ofMouseEventArgs&) { ++seen.clicks; }));
        listeners.push(e.mouseScrolled.newListener([this](ofMouseEventArgs&) { ++seen.scrolls; }));
        listeners.push(e.exit.newListener([this](ofEventArgs&) { ++seen.exits; }));
        listeners.push(e.windowResized.newListener([this](ofResizeEventArgs& r) { seen.resizes.push_back(r); }));
        id = windowNamed("^zb-modal-input$");
        ASSERT_FALSE(id.empty());
    }
    void TearDown() override {
        listeners.unsubscribeAll();
        if (window) closeAllWindows();
    }

    // Main-loop polls until `done` holds or two seconds pass.
    bool pollUntil(const std::function<bool()>& done) {
        for (auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end;) {
            ofGetMainLoop()->pollEvents();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::shared_ptr<ofAppBaseWindow> window;
    ofEventListeners listeners;
    std::string id;
    Seen seen;
};

TEST_F(ModalInput, InputMadeWhileAnAlertIsOpenIsDroppedAndCloseRequestsAreKept) {
    // Input reaches the window before the alert: the way in works, and 'q'
    // is held down when the alert opens.
    run({"xdotool", "windowfocus", "--sync", id});
    run({"xdotool", "key", "a"});
    run({"xdotool", "keydown", "q"});
    ASSERT_TRUE(pollUntil([&] { return seen.pressed.size() == 2 && seen.released.size() == 1; }))
        << seen.pressed.size() << " presses";
    ASSERT_TRUE(ofGetKeyPressed('q'));

    // While the alert is open: typing, clicking and scrolling on the window,
    // letting go of 'q', resizing the window and asking it to close; then OK.
    auto user = std::async(std::launch::async, [this] {
        const std::string alertBox = windowNamed("^alert$");
        if (alertBox.empty()) return false;
        bool ok = run({"xdotool", "windowfocus", "--sync", id}) == 0;
        ok = ok && run({"xdotool", "type", "--delay", "10", "xyz"}) == 0;
        ok = ok && run({"xdotool", "keyup", "q"}) == 0;
        ok = ok && run({"xdotool", "mousemove", "--window", id, "100", "100", "click", "1", "click", "4"}) == 0;
        ok = ok && run({"xdotool", "windowsize", id, "300", "200"}) == 0;
        ok = ok && run({ZB_CLOSE_WINDOW, id}) == 0;
        ok = ok && run({"xdotool", "windowfocus", "--sync", alertBox}) == 0;
        ok = ok && run({"xdotool", "key", "Return"}) == 0;
        return ok;
    });
    alert("modal");
    ASSERT_EQ(user.wait_for(20s), std::future_status::ready);
    ASSERT_TRUE(user.get());

    EXPECT_TRUE(pollUntil([&] { return window->getWindowShouldClose() && !seen.resizes.empty(); }));
    EXPECT_EQ(seen.exits, 1);
    ASSERT_FALSE(seen.resizes.empty());
    EXPECT_EQ(seen.resizes.back().width, 300);
    EXPECT_EQ(seen.resizes.back().height, 200);
    EXPECT_EQ(seen.pressed, (std::vector<int>{'a', 'q'}));
    EXPECT_EQ(seen.released, (std::vector<int>{'a', 'q'}));  // the held key is let go, not left down
    EXPECT_FALSE(ofGetKeyPressed('q'));
    EXPECT_EQ(seen.clicks, 0);
    EXPECT_EQ(seen.scrolls, 0);
}

}  // namespace
