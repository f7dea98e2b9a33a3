// Output windows on one monitor: what they show, how they close, where their
// keys go.
#include <X11/keysym.h>

#include <glm/common.hpp>

#include "LogCapture.h"
#include "OutputWindowTest.h"
#include "ShapeFixtures.h"
#include "XInput.h"

namespace {

struct ViewCase {
    const char* name;
    bool fullScreen;
    int x, y;  // the display's position on the canvas
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class OutputViewTest : public OutputWindowTest, public ::testing::WithParamInterface<ViewCase> {};

// A 400 x 300 quad with its corner on the display's corner shows at the
// window's origin, at the window's scale; a decoy at the canvas origin,
// which would show there if the offset were ignored, stays out of sight.
TEST_P(OutputViewTest, ShowsTheCanvasFromItsDisplaysCornerAtItsScale) {
    const ViewCase& c = GetParam();
    MpDisplay* display = addDisplay(c.x, c.y, 1920, 1080);
    addQuad(addImage(kQuadrants), 64, 64, {c.x, c.y}, {400, 300});
    addQuad(addImage(kWhiteImage), 16, 16, {0, 0}, {400, 300});
    loadMedia();

    ofSetLogLevel(OF_LOG_NOTICE);
    auto out = openOutput(*display, c.fullScreen);
    ASSERT_TRUE(out.window);
    EXPECT_EQ(ofGetLogLevel(), OF_LOG_VERBOSE);  // from the first output window on

    const float s = c.fullScreen ? 1.0f : 0.5f;
    Frame frame = grab(out.window);
    ASSERT_EQ(frame.width, c.fullScreen ? 1920 : 960);
    ASSERT_EQ(frame.height, c.fullScreen ? 1080 : 540);
    auto px = [&](float x, float y) { return frame.at(static_cast<int>(x * s), static_cast<int>(y * s)); };

    const struct {
        float x, y;  // relative to the display's corner, canvas pixels
        Rgba colour;
    } samples[] = {
        {100, 75, kRed},   {300, 75, kGreen},   {100, 225, kBlue}, {300, 225, kWhite},
        {2, 2, kRed},      {396, 2, kGreen},    {2, 296, kBlue},   {396, 296, kWhite},
        {406, 10, kBlack}, {10, 306, kBlack},   {1900, 1060, kBlack},
    };
    for (const auto& p : samples)
        EXPECT_TRUE(near(px(p.x, p.y), p.colour)) << "at (" << p.x << ", " << p.y << "): " << px(p.x, p.y);
}

INSTANTIATE_TEST_SUITE_P(Displays, OutputViewTest,
                         ::testing::Values(ViewCase{"FullScreenAt1920", true, 1920, 0},
                                           ViewCase{"DesktopAt1920", false, 1920, 0},
                                           ViewCase{"DesktopAt700x400", false, 700, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutlineCase {
    const char* name;
    std::vector<glm::vec2> corners;  // output corners, canvas pixels
    glm::vec2 inside;                // a canvas point inside the outline; none when collapsed
};
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutputOutlineTest : public OutputWindowTest, public ::testing::WithParamInterface<OutlineCase> {};

// A white picture on a quad read with these corners. One whose corners
// collapse onto a point or a line, fold or cross never had a homography and
// shows nothing at all (solved regardless, it lit a wedge across the lower
// right of the output, or the parts beyond infinity); an open one shows
// inside its corners and nothing beyond them.
TEST_P(OutputOutlineTest, AQuadShowsItsPictureOnlyWhereItsCornersAllow) {
    const OutlineCase& c = GetParam();
    MpDisplay* display = addDisplay(0, 0, 1920, 1080);
    // The input rectangle of a new quad, beyond the picture: its edge pixels
    // stretch.
    addQuadShape(mapping, addImage(kWhiteImage), {40, 40, 800, 480}, c.corners);
    loadMedia();
    auto out = openOutput(*display, false);
    ASSERT_TRUE(out.window);
    Frame frame = grab(out.window);
    ASSERT_EQ(frame.width, 960);

    glm::vec2 high = c.corners[0];
    for (const glm::vec2& corner : c.corners) high = glm::max(high, corner);
    long grey = 0, beyond = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgba p = frame.at(x, y);
            grey += (p.r + p.g + p.b) / 3;
            // Window pixels are two canvas pixels wide; one of slack.
            if ((p.r || p.g || p.b) && (2 * x > high.x + 2 || 2 * y > high.y + 2)) ++beyond;
        }
    const double meanGrey = double(grey) / (frame.width * frame.height);
    EXPECT_EQ(beyond, 0) << "mean grey " << meanGrey;
    if (c.inside == glm::vec2(0)) {
        EXPECT_TRUE(frame.isBlack()) << "mean grey " << meanGrey;
    } else {
        const Rgba p = frame.at(static_cast<int>(c.inside.x / 2), static_cast<int>(c.inside.y / 2));
        EXPECT_TRUE(near(p, kWhite)) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, OutputOutlineTest,
    ::testing::Values(OutlineCase{"TwoCornersOnOneSpot",
                                  {{30, 30}, {453.333344f, 430}, {830, 510}, {453.333344f, 430}},
                                  {}},
                      OutlineCase{"FourCornersOnALine", {{30, 30}, {430, 270}, {830, 510}, {230, 150}}, {}},
                      // The top-right handle snapped onto the bottom-left one.
                      OutlineCase{"TopRightOnBottomLeft", {{30, 30}, {30, 510}, {830, 510}, {30, 510}}, {}},
                      OutlineCase{"Folded", {{30, 30}, {830, 30}, {300, 200}, {30, 510}}, {}},
                      OutlineCase{"Crossed", {{30, 30}, {830, 510}, {830, 30}, {30, 510}}, {}},
                      OutlineCase{"Open", {{30, 30}, {830, 30}, {830, 510}, {30, 510}}, {430, 270}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputWindowTest, FollowsItsDisplayFromFrameToFrameAndShowsBlackOnceItIsDeleted) {
    MpDisplay* display = addDisplay(500, 200, 1920, 1080);
    addQuad(addImage(kQuadrants), 64, 64, {500, 200}, {400, 300});
    loadMedia();
    auto out = openOutput(*display, false);
    ASSERT_TRUE(out.window);

    // Window x 60 is canvas x 620 (red half) before, 720 (green half) after
    // the display moves 100 to the right.
    EXPECT_TRUE(near(grab(out.window).at(60, 20), kRed));
    display->x += 100;
    EXPECT_TRUE(near(grab(out.window).at(60, 20), kGreen));

    const std::string id = display->id;
    mapping.removeDisplay(id);
    EXPECT_TRUE(grab(out.window).isBlack());
    EXPECT_FALSE(out.window->isClosed());
}

TEST_F(OutputWindowTest, ShowsBlackWithoutAMapping) {
    MpDisplay* display = addDisplay(0, 0, 640, 480);
    addQuad(addImage(kQuadrants), 64, 64, {0, 0}, {400, 300});
    loadMedia();
    auto out = openOutput(*display, false, /*mappingSet=*/false);
    ASSERT_TRUE(out.window);
    EXPECT_TRUE(grab(out.window).isBlack());
}

TEST_F(OutputWindowTest, UserCloseLeavesTheEditorsListAndNotifiesOnceButProgramCloseIsSilent) {
    MpDisplay* left = addDisplay(0, 0, 320, 240);
    MpDisplay* right = addDisplay(320, 0, 320, 240);
    auto a = openOutput(*left, false);
    auto b = openOutput(*right, false);
    ASSERT_TRUE(a.window && b.window);
    int closed = 0;
    auto counter = outputWindowClosed.newListener([&] { ++closed; });

    LogCapture log;
    xinput::closeRequest(*b.window);
    xinput::closeRequest(*b.window);  // an impatient user
    xinput::flush();
    ofGetMainLoop()->pollEvents();
    EXPECT_EQ(log.messages(OF_LOG_NOTICE), std::vector<std::string>{"exit video app"});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(editorDouble::outputWindows(editor), std::vector<std::shared_ptr<ofAppBaseWindow>>{a.window});
    ofGetMainLoop()->loopOnce();
    EXPECT_TRUE(b.window->isClosed());
    EXPECT_TRUE(b.app.expired());

    // The editor closes its windows by their close flag only.
    log.clear();
    a.window->setWindowShouldClose();
    ofGetMainLoop()->loopOnce();
    EXPECT_TRUE(a.window->isClosed());
    EXPECT_TRUE(a.app.expired());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(log.messages(OF_LOG_NOTICE).empty());
    EXPECT_EQ(editorDouble::outputWindows(editor).size(), 1u);
}

TEST_F(OutputWindowTest, KeysPressedInAnOutputWindowReachTheEditorsKeyHandler) {
    MpDisplay* left = addDisplay(0, 0, 320, 240);
    MpDisplay* right = addDisplay(320, 0, 320, 240);
    auto a = openOutput(*left, false);
    auto b = openOutput(*right, false);
    ASSERT_TRUE(a.window && b.window);

    xinput::key(*b.window, XK_x, true);
    xinput::key(*b.window, XK_x, false);
    xinput::key(*mainWindow, XK_m, true);  // the editor's own window: not forwarded here
    xinput::key(*a.window, XK_Right, true, xinput::Control);
    xinput::flush();
    ofGetMainLoop()->pollEvents();

    const auto& keys = editorDouble::keys(editor);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, 'x');
    EXPECT_EQ(keys[0].current, b.window);
    EXPECT_EQ(keys[1].key, OF_KEY_RIGHT);
    EXPECT_EQ(keys[1].current, a.window);
}

TEST_F(OutputWindowTest, WithoutAnOwnerKeysGoNowhereAndAUserCloseStillNotifies) {
    MpDisplay* display = addDisplay(0, 0, 320, 240);
    auto out = openOutput(*display, false, true, /*withOwner=*/false);
    ASSERT_TRUE(out.window);
    int closed = 0;
    auto counter = outputWindowClosed.newListener([&] { ++closed; });

    LogCapture log;
    xinput::key(*out.window, XK_x, true);
    xinput::closeRequest(*out.window);
    xinput::flush();
    ofGetMainLoop()->pollEvents();
    EXPECT_TRUE(editorDouble::keys(editor).empty());
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "exit video app"));
    EXPECT_EQ(closed, 1);
}

}  // namespace
