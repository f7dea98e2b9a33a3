// The main loop over several windows: order of events, closing by the user
// and by the program, and input queued in GLFW's callbacks and delivered after
// polling.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <X11/keysym.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "XErrorLog.h"
#include "XInput.h"
#include "glContext.h"

// After the test framework's headers: Xlib's macros (None, Bool) clash with them.
#include <X11/Xlib.h>
extern "C" Display* glfwGetX11Display(void);

namespace {

// Writes what its window's events tell it, and flags any event that arrives
// while another window is current.
class RecordingApp : public ofBaseApp {
public:
    RecordingApp(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    void setup() override { note("setup"); }
    void update() override { note("update"); }
    void draw() override { note("draw"); }
    void exit() override { note("exit"); }
    void keyPressed(ofKeyEventArgs& k) override {
        note("press " + std::to_string(k.key) + (k.hasModifier(OF_KEY_CONTROL) ? " mod-ctrl" : "") +
             (ofGetKeyPressed(OF_KEY_CONTROL) ? " held-ctrl" : ""));
        if (onKey) onKey(k);
    }
    void keyReleased(ofKeyEventArgs& k) override { note("release " + std::to_string(k.key)); }
    void mouseMoved(int x, int y) override { note("moved " + xy(x, y)); }
    void mouseDragged(int x, int y, int b) override { note("dragged " + xy(x, y) + " " + std::to_string(b)); }
    void mousePressed(int x, int y, int b) override {
        note("pressed " + xy(x, y) + " " + std::to_string(b));
        if (onMousePressed) onMousePressed();
    }
    void mouseReleased(int x, int y, int b) override { note("released " + xy(x, y) + " " + std::to_string(b)); }

    std::weak_ptr<ofAppBaseWindow> window;
    std::function<void(ofKeyEventArgs&)> onKey;
    std::function<void()> onMousePressed;

    void note(const std::string& what) {
        const bool mine = ofGetCurrentWindow() == window.lock() && &ofEvents() == &window.lock()->events();
        log_.push_back(name_ + " " + what + (mine ? "" : " (another window current)"));
    }

private:
    static std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::string name_;
    std::vector<std::string>& log_;
};

class GlMainLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ZB_REQUIRE_DISPLAY(); }
    void TearDown() override { closeAllWindows(); }

    // A window at (x, 0) running a RecordingApp; setup has run on return.
    std::shared_ptr<ofAppBaseWindow> open(const std::string& name, int x, std::shared_ptr<RecordingApp>* appOut = nullptr) {
        ofGLFWWindowSettings s;
        s.title = name;
        s.setSize(120, 90);
        s.setPosition({static_cast<float>(x), 0});
        s.numSamples = 0;
        auto window = ofCreateWindow(s);
        if (!window) return nullptr;
        auto app = std::make_shared<RecordingApp>(name, log);
        app->window = window;
        if (appOut) *appOut = app;
        ofRunApp(window, app);
        return window;
    }

    std::vector<std::string> log;
};

TEST_F(GlMainLoopTest, EachPassUpdatesAndDrawsEveryWindowWithItsOwnEventsCurrent) {
    std::shared_ptr<RecordingApp> appA;
    auto a = open("A", 0, &appA);
    auto b = open("B", 200);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(log, (std::vector<std::string>{"A setup", "B setup"}));
    EXPECT_EQ(ofGetCurrentWindow(), b);

    // Listeners before and after the app, by priority.
    auto before = a->events().update.newListener([&](ofEventArgs&) { appA->note("update before"); },
                                                 OF_EVENT_ORDER_BEFORE_APP);
    auto after = a->events().update.newListener([&](ofEventArgs&) { appA->note("update after"); });
    log.clear();
    ofGetMainLoop()->loopOnce();
    ofGetMainLoop()->loopOnce();
    const std::vector<std::string> pass = {"A update before", "A update", "A update after", "A draw", "B update",
                                           "B draw"};
    std::vector<std::string> twice = pass;
    twice.insert(twice.end(), pass.begin(), pass.end());
    EXPECT_EQ(log, twice);
}

TEST_F(GlMainLoopTest, UserCloseNotifiesExitOnceThenTheWindowIsDroppedButProgramCloseIsSilent) {
    std::shared_ptr<RecordingApp> appB;
    auto a = open("A", 0);
    auto b = open("B", 200, &appB);
    ASSERT_TRUE(a && b);
    std::weak_ptr<RecordingApp> weakB = appB;
    appB.reset();
    log.clear();

    xinput::closeRequest(*b);
    xinput::closeRequest(*b);  // an impatient user
    xinput::flush();
    ofGetMainLoop()->pollEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"B exit"}));
    EXPECT_TRUE(b->getWindowShouldClose());
    EXPECT_FALSE(b->isClosed());

    log.clear();
    ofGetMainLoop()->loopOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"A update", "A draw"}));
    EXPECT_TRUE(b->isClosed());
    EXPECT_TRUE(weakB.expired());
    EXPECT_EQ(ofGetMainLoop()->getWindows(), (std::vector<std::shared_ptr<ofAppBaseWindow>>{a}));

    // Closed by the program: the loop ends without exit.
    log.clear();
    a->setWindowShouldClose();
    EXPECT_EQ(ofRunMainLoop(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(a->isClosed());
    EXPECT_FALSE(ofGetCurrentWindow());
}

TEST_F(GlMainLoopTest, ACloseRequestListenerMayKeepTheWindowOpen) {
    auto a = open("A", 0);
    auto b = open("B", 200);  // current now
    ASSERT_TRUE(a && b);
    bool keep = true;
    auto ask = a->events().closeRequested.newListener([&](ofEventArgs&) {
        log.push_back(std::string("A asked") + (ofGetCurrentWindow() == a ? "" : " (another window current)"));
        return keep;
    });

    log.clear();
    xinput::closeRequest(*a);
    xinput::flush();
    ofGetMainLoop()->pollEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"A asked"}));
    EXPECT_FALSE(a->getWindowShouldClose());
    log.clear();
    ofGetMainLoop()->loopOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"A update", "A draw", "B update", "B draw"}));

    // Let go: closes as it would without a listener. The program's own
    // closing asks nobody.
    keep = false;
    log.clear();
    xinput::closeRequest(*a);
    xinput::flush();
    ofGetMainLoop()->pollEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"A asked", "A exit"}));
    EXPECT_TRUE(a->getWindowShouldClose());
    keep = true;
    log.clear();
    auto askB = b->events().closeRequested.newListener([&](ofEventArgs&) {
        log.push_back("B asked");
        return true;
    });
    b->setWindowShouldClose();
    EXPECT_EQ(ofRunMainLoop(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(GlMainLoopTest, InputIsDeliveredAfterPollingInArrivalOrderWithItsWindowCurrent) {
    std::shared_ptr<RecordingApp> appB;
    auto a = open("A", 0);
    auto b = open("B", 200, &appB);
    ASSERT_TRUE(a && b);
    // Delivered inside GLFW's callbacks, the press would come before GLFW
    // had read the 'z' sent after it.
    appB->onMousePressed = [&] {
        appB->note(glfwGetKey(static_cast<GLFWwindow*>(b->getWindowContext()), GLFW_KEY_Z) == GLFW_PRESS
                       ? "sees the later z"
                       : "z not read yet");
    };
    log.clear();

    using namespace xinput;
    motion(*b, 10, 20);
    button(*b, 1, true, 10, 20);
    motion(*b, 30, 40);
    button(*b, 1, false, 30, 40);
    key(*a, XK_b, true);
    key(*b, XK_Control_L, true);
    key(*b, XK_s, true, Control);
    key(*b, XK_s, false, Control);
    key(*b, XK_Control_L, false, Control);
    key(*b, XK_Left, true);
    key(*b, XK_a, true, Shift);
    key(*b, XK_z, true);
    flush();
    EXPECT_TRUE(log.empty());  // nothing before the loop polls
    ofGetMainLoop()->pollEvents();

    const std::string ctrl = std::to_string(OF_KEY_LEFT_CONTROL);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "B moved 10,20",
                       "B pressed 10,20 0",
                       "B sees the later z",
                       "B dragged 30,40 0",
                       "B released 30,40 0",
                       "A press 98",
                       "B press " + ctrl + " held-ctrl",
                       "B press 115 mod-ctrl held-ctrl",
                       "B release 115",
                       "B release " + ctrl,
                       "B press " + std::to_string(OF_KEY_LEFT),
                       "B press 65",
                       "B press 122",
                   }));
    ofGetMainLoop()->setCurrentWindow(b);
    EXPECT_TRUE(ofGetKeyPressed('z'));
    EXPECT_FALSE(ofGetKeyPressed(OF_KEY_CONTROL));
    ofGetMainLoop()->setCurrentWindow(a);
    EXPECT_FALSE(ofGetKeyPressed('z'));
}

TEST_F(GlMainLoopTest, AKeyHandlerMayOpenAndCloseWindows) {
    std::shared_ptr<RecordingApp> appB;
    auto a = open("A", 0);
    auto b = open("B", 200, &appB);
    ASSERT_TRUE(a && b);
    std::shared_ptr<ofAppBaseWindow> c;
    appB->onKey = [&](ofKeyEventArgs&) {
        c = open("C", 400);
        a->setWindowShouldClose();
    };
    log.clear();
    xinput::key(*b, XK_o, true);
    xinput::key(*b, XK_o, false);
    xinput::flush();
    ofGetMainLoop()->pollEvents();
    ASSERT_TRUE(c);
    EXPECT_EQ(log, (std::vector<std::string>{"B press 111", "C setup", "B release 111"}));

    log.clear();
    ofGetMainLoop()->loopOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"B update", "B draw", "C update", "C draw"}));
    EXPECT_TRUE(a->isClosed());
}

TEST_F(GlMainLoopTest, EscapeClosesEveryWindowLikeTheUserUnlessTurnedOff) {
    for (bool quits : {true, false}) {
        SCOPED_TRACE(quits);
        auto a = open("A", 0);
        auto b = open("B", 200);
        ASSERT_TRUE(a && b);
        ofSetEscapeQuitsApp(quits);
        log.clear();
        xinput::key(*a, XK_Escape, true);
        xinput::flush();
        ofGetMainLoop()->pollEvents();
        const std::string esc = "A press " + std::to_string(OF_KEY_ESC);
        if (quits) {
            EXPECT_EQ(log, (std::vector<std::string>{esc, "A exit", "B exit"}));
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{esc}));
        }
        EXPECT_EQ(a->getWindowShouldClose(), quits);
        EXPECT_EQ(b->getWindowShouldClose(), quits);
        closeAllWindows();
    }
    ofSetEscapeQuitsApp(true);
}

// An X error that another client causes (a request naming its window, gone
// meanwhile or never made) is a warning, not the end of the program: also
// after the handler was set back to Xlib's own, which exits, as GLFW
// releases before 3.3.8 do after their error grabs. The handler someone else
// installed last is still called, and no longer once it was replaced.
int foreignCalls = 0;
int foreignHandler(Display*, XErrorEvent*) {
    ++foreignCalls;
    return 0;
}

// Another client's connection: the ids it hands out are not ours.
struct OtherClient {
    OtherClient() : display(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (display) XCloseDisplay(display);
    }
    // An id from its range that no window ever had.
    Window unusedId() {
        const Window id = XAllocID(display);
        XNoOp(display);  // a request lets Xlib take the next id
        return id;
    }
    Display* display;
};

// The answer to a drag source whose window is `source`, as GLFW sends it.
void sendXdndStatus(Display* d, Window source) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = source;
    e.xclient.message_type = XInternAtom(d, "XdndStatus", False);
    e.xclient.format = 32;
    XSendEvent(d, source, False, NoEventMask, &e);
}

// A window of ours, our connection (GLFW's) and another client's.
struct XErrorScene {
    bool ready() const { return window && display && other.display; }
    std::shared_ptr<ofAppBaseWindow> window = makeWindow(60, 40, "x errors");
    Display* display = glfwGetX11Display();
    OtherClient other;
};

std::string hexId(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

TEST_F(GlMainLoopTest, XErrorsAreWarningsAndThePollPutsTheHandlerBack) {
    XErrorScene x;
    ASSERT_TRUE(x.ready());
    LogCapture log(OF_LOG_WARNING);

    // Xlib's handler set back after another one was chained: that one is
    // replaced, and not called any more.
    for (const XErrorHandler found : {foreignHandler, static_cast<XErrorHandler>(nullptr)}) {
        SCOPED_TRACE(found ? "another handler was installed" : "Xlib's handler was set back");
        XSetErrorHandler(found);
        ofGetMainLoop()->pollEvents();
        ofgl::writeXErrorCounts();  // each case's error is the first of its kind
        log.clear();
        foreignCalls = 0;
        const Window nowhere = x.other.unusedId();
        sendXdndStatus(x.display, nowhere);
        XSync(x.display, False);  // the error arrives and is handled here
        const auto warnings = log.messages(OF_LOG_WARNING, "X11");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(
            warnings[0].rfind("X error ignored: BadWindow (invalid Window parameter) in X_SendEvent (25), "
                              "resource " +
                                  hexId(nowhere) + ", serial ",
                              0),
            0u)
            << warnings[0];
        EXPECT_EQ(foreignCalls, found ? 1 : 0);
    }
}

// A flood of errors leaves a line per kind and a count of the rest:
// warnings for another client's windows, errors for ids of our own range
// that our requests name wrongly.
TEST_F(GlMainLoopTest, XErrorFloodsLeaveALineAndACountPerKindOursAsErrors) {
    XErrorScene x;
    ASSERT_TRUE(x.ready());
    ofGetMainLoop()->pollEvents();
    ofgl::writeXErrorCounts();
    LogCapture log(OF_LOG_WARNING);

    const int n = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        sendXdndStatus(x.display, x.other.unusedId());
        XFreePixmap(x.display, XAllocID(x.display));  // no pixmap ever had the id
        if (i % 100 == 0) ofGetMainLoop()->pollEvents();
    }
    XSync(x.display, False);
    ofGetMainLoop()->pollEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ofgl::writeXErrorCounts();

    struct Kind {
        ofLogLevel level;
        std::string line;
    };
    const Kind kinds[] = {
        {OF_LOG_WARNING,
         "X error ignored: BadWindow (invalid Window parameter) in X_SendEvent (25), resource 0x"},
        {OF_LOG_ERROR,
         "X error ignored: BadPixmap (invalid Pixmap parameter) in X_FreePixmap (54), resource 0x"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.line);
        const auto lines = log.messages(kind.level, "X11");
        ASSERT_FALSE(lines.empty());
        // A line at the start, one per interval, the rest at the end.
        EXPECT_LE(lines.size(), 2 + seconds / ofgl::XErrorLog::kInterval);
        long errors = 0;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind(kind.line, 0), 0u) << line;
            const auto more = line.find(" (and ");
            errors += more == std::string::npos ? 1 : 1 + std::stol(line.substr(more + 6));
        }
        EXPECT_EQ(errors, n);
    }
}

}  // namespace
