// The display, shape and source property panels on the real widget kit,
// with the media pool drawing into a window where the result is a picture.
#include <algorithm>
#include <chrono>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "TestClips.h"
#include "UiEditDisplay.h"
#include "UiEditShape.h"
#include "UiEditSource.h"
#include "PanelTestSupport.h"
#include "ofGraphics.h"

using namespace std::chrono_literals;

namespace {

// The "Delete" button of a property panel's column.
ofxDatGuiComponent* deleteButton(const ofxDatGuiScrollView& view) {
    // Finds the button by its label; nullptr when the column has none, which callers assert
    // against.
    for (const auto& w : view.getItems())
        if (w->getLabel() == "Delete") return w.get();
    return nullptr;
}

// ------------------------------------------------------------- display

class DisplayPanelTest : public UiTest {
protected:
    MpDisplay* addDisplay(int index) {
        // The position and size are odd on purpose: binding to a monitor must replace 10 x 20 with
        // the monitor's size while x 100, y 200 stay.
        auto* d = new MpDisplay(100, 200, 10, 20);
        d->label = "PROJ1";
        d->index = index;
        mapping.addDisplay(d);
        return d;
    }
};

TEST_F(DisplayPanelTest, WidgetsAndTheConnectedMonitor) {
    MpDisplay* display = addDisplay(0);
    int count = 0;
    GLFWmonitor* monitor = glfwGetMonitors(&count)[0];
    ASSERT_GE(count, 1);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    UiEditDisplay panel(display);
    panel.setPosition(10, 560);
    panel.setSize(190, 300);
    EXPECT_EQ(labelsOf(panel.scrollView->getItems()),
              (std::vector<std::string>{"label", "Select projector", "-", "Delete"}));
    EXPECT_EQ(panel.labelInput->getText(), "PROJ1");
    ASSERT_EQ(panel.projectorDropdown->getNumOptions(), count);
    // Each option reads index, colon, monitor name, a space, then width*height; a 1600 x 900
    // monitor named N at index 0 gives "0:N 1600*900".
    EXPECT_EQ(panel.projectorDropdown->getOptionLabel(0), "0:" + std::string(glfwGetMonitorName(monitor)) + " " +
                                                              std::to_string(mode->width) + "*" +
                                                              std::to_string(mode->height));
    EXPECT_EQ(panel.projectorDropdown->getSelectedIndex(), 0);

    // Choosing it in the list binds the display to it, position kept.
    int changed = 0;
    panel.displayChanged = [&](MpDisplay* d) { changed += d == display; };
    // One update runs before the simulated choice, as in every test here that clicks into the
    // column.
    update();
    chooseInView(*panel.scrollView, *panel.projectorDropdown, 0);
    EXPECT_EQ(changed, 1);
    // Binding sets the index and the monitor's size but keeps the display's x and y.
    EXPECT_EQ((std::vector<int>{display->index, display->width, display->height, display->x, display->y}),
              (std::vector<int>{0, mode->width, mode->height, 100, 200}));
}

TEST_F(DisplayPanelTest, IndexOutOfRangeWarnsAndPreselectsNothing) {
    LogCapture log;
    UiEditDisplay panel(addDisplay(3));
    // Index 3 has no monitor behind it: one warning, and the dropdown is left with no selection
    // (-1).
    EXPECT_EQ(log.messages(OF_LOG_WARNING), std::vector<std::string>{"display index is out of range"});
    EXPECT_EQ(panel.projectorDropdown->getSelectedIndex(), -1);
}

TEST_F(DisplayPanelTest, LabelEditsAndDelete) {
    MpDisplay* display = addDisplay(0);
    UiEditDisplay panel(display);
    panel.setPosition(10, 560);
    panel.setSize(190, 300);
    std::vector<std::string> calls;
    panel.labelChanged = [&](MpDisplay* d) { calls.push_back("label " + d->label); };
    panel.deleted = [&](MpDisplay* d) { calls.push_back(d == display ? "deleted" : "deleted other"); };

    // Typing into the focused input: the key handlers must leave it alone.
    update();
    // The text is given as UTF-32; the display's label ends up holding it as UTF-8.
    typeInto(*panel.scrollView, *panel.labelInput, U"Left wall");
    EXPECT_TRUE(ofxDatGuiTextInput::isAnyFocused());
    EXPECT_EQ(display->label, "Left wall");
    LogCapture log;
    ofxDatGuiTextInput stranger("label");
    // An event from an input that is not the panel's logs "unknown input" and leaves the label as
    // it was.
    panel.onTextInputEvent(ofxDatGuiTextInputEvent(&stranger, "x"));
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "unknown input"));
    EXPECT_EQ(display->label, "Left wall");

    const ofxDatGuiComponent* remove = deleteButton(*panel.scrollView);
    ASSERT_NE(remove, nullptr);
    clickInView(*panel.scrollView, *remove);
    // Exactly one deletion, however the button's events are delivered.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "deleted"), 1);
    // Whatever is reached afterwards does nothing.
    panel.onDeleteButton(ofxDatGuiButtonEvent(nullptr));
    panel.onTextInputEvent(ofxDatGuiTextInputEvent(panel.labelInput, "late"));
    // Without the guard this would bind the display to monitor 1; after deletion the panel holds
    // no display.
    panel.ondropdown(ofxDatGuiDropdownEvent(panel.projectorDropdown, 1, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"label Left wall", "deleted"}));
    EXPECT_EQ(panel.display, nullptr);
}

// --------------------------------------------------------------- shape

class ShapePanelTest : public UiTest {
protected:
    // The output is the 800 x 480 rectangle at the origin; only the input rectangle varies.
    MpShape* quad(glm::vec4 input = {0, 0, 800, 480}) {
        return addQuad(nullptr, input, {{0, 0}, {800, 0}, {800, 480}, {0, 480}});
    }
};

TEST_F(ShapePanelTest, WidgetsBySelection) {
    MpShape* q1 = quad();
    MpShape* q2 = quad();
    MpShape* tri = addTriangle();
    q1->softEdge = true;
    const std::vector<std::string> soft = {"-",          "Soft Edge",   "Auto Setup",   "Top Width",
                                           "Top Value",  "Bottom Width", "Bottom Value", "Right Width",
                                           "Right Value", "Left Width",  "Left Value"};
    const std::vector<std::string> single = {"label", "-", "Delete", "-", "Flip"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A single shape gets label, Delete and Flip. Two quads get only the soft edge rows. A
    // triangle gets no soft edge but two flip options. A mixed selection gets no rows and no flip
    // dropdown, counted as 0.
    struct Case {
        const char* what;
        std::vector<MpShape*> shapes;
        std::vector<std::string> widgets;
        int flipOptions;
    } cases[] = {
        {"one quad", {q1}, join(single, soft), 4},
        {"two quads", {q1, q2}, soft, 0},
        {"one triangle", {tri}, single, 2},
        {"quad and triangle", {q1, tri}, {}, 0},
    };
    for (const Case& c : cases) {
        UiEditShape panel(c.shapes);
        EXPECT_EQ(labelsOf(panel.scrollView->getItems()), c.widgets) << c.what;
        EXPECT_EQ(panel.flipDropdown ? panel.flipDropdown->getNumOptions() : 0, c.flipOptions) << c.what;
    }
    UiEditShape tri1({tri});
    EXPECT_EQ(tri1.flipDropdown->getOptionLabel(1), "Flip: Horizontal");
    // Soft edge off: the controls under the toggle are hidden and take no room.
    UiEditShape off({q2});
    std::vector<std::string> hidden = join(single, {"-", "Soft Edge"});
    // Index 2 skips the break and the toggle, which stay visible. From Auto Setup on, labelsOf
    // marks each row as hidden.
    for (size_t i = 2; i < soft.size(); ++i) hidden.push_back(soft[i] + " (hidden)");
    EXPECT_EQ(labelsOf(off.scrollView->getItems()), hidden);
}

TEST_F(ShapePanelTest, ToggleAndSlidersWriteEveryShapeFromTheFirstsValues) {
    MpShape* a = quad();
    MpShape* b = quad();
    a->leftWidth = 0.25;
    b->leftWidth = 0.75;
    UiEditShape panel({a, b});
    panel.setPosition(10, 560);
    panel.setSize(190, 300);
    // The panel shows the first shape's value (0.25), not b's 0.75.
    EXPECT_FLOAT_EQ(panel.leftWidthSlider->getValue(), 0.25f);
    EXPECT_FALSE(panel.softEdgeToggle->getChecked());

    update();
    // The toggle writes every selected shape and shows the rows under it.
    clickInView(*panel.scrollView, *panel.softEdgeToggle);
    EXPECT_TRUE(a->softEdge && b->softEdge);
    EXPECT_TRUE(panel.leftWidthSlider->getVisible());
    update();  // the column closes up again
    // A press at 98 % of the slider's width sets topValue above 0.8, and both shapes get the same
    // value.
    clickInView(*panel.scrollView, *panel.topValueSlider, 0.98f);
    EXPECT_GT(a->topValue, 0.8);
    EXPECT_EQ(a->topValue, b->topValue);
    EXPECT_EQ(a->leftWidth, 0.25);  // untouched sliders write nothing

    clickInView(*panel.scrollView, *panel.softEdgeToggle);
    // The second click turns soft edge off on both shapes and hides the rows again.
    EXPECT_FALSE(a->softEdge || b->softEdge);
    EXPECT_FALSE(panel.autoSetupButton->getVisible());
}

TEST_F(ShapePanelTest, FlipRecomputesTheHomographyAtOnce) {
    MpShape* q = quad();
    UiEditShape panel({q});
    panel.setPosition(10, 560);
    panel.setSize(190, 300);
    const glm::mat4 before = q->getHomography();
    update();
    LogCapture log;
    chooseInView(*panel.scrollView, *panel.flipDropdown, 3);
    EXPECT_EQ(log.messages(OF_LOG_NOTICE), std::vector<std::string>{"change flip type:3"});
    EXPECT_EQ(q->flipType, 3);
    // The homography changes during the dropdown event itself, with no further update.
    EXPECT_NE(q->getHomography(), before);

    MpShape* t = addTriangle();
    t->flipType = 2;  // no such option for a triangle
    UiEditShape triPanel({t});
    EXPECT_EQ(triPanel.flipDropdown->getSelectedIndex(), -1);
}

// a covers x 0 to 800 and b covers 700 to 1500, an overlap of 100. 100 / 800 = 0.125 becomes a's
// right width and b's left width, each with value 0.5.
TEST_F(ShapePanelTest, AutoSetupWritesTheModelNotTheSliders) {
    MpShape* a = quad({0, 0, 800, 480});
    MpShape* b = quad({700, 0, 800, 480});
    UiEditShape panel({a, b});
    panel.setPosition(10, 560);
    panel.setSize(190, 300);
    // The rows are shown by hand because soft edge is off and Auto Setup would otherwise be
    // hidden.
    panel.setSoftEdgeControlsVisible(true);
    update();
    clickInView(*panel.scrollView, *panel.autoSetupButton);
    EXPECT_TRUE(a->softEdge && b->softEdge);
    EXPECT_FLOAT_EQ(a->rightWidth, 0.125f);
    EXPECT_EQ(a->rightValue, 0.5);
    EXPECT_FLOAT_EQ(b->leftWidth, 0.125f);
    EXPECT_EQ(panel.rightWidthSlider->getValue(), 0);
    // The sliders and the toggle keep their old values even though the model changed.
    EXPECT_FALSE(panel.softEdgeToggle->getChecked());
}

TEST_F(ShapePanelTest, LabelDeleteAndHandlersAfterDelete) {
    MpShape* q = quad();
    UiEditShape panel({q});
    std::vector<std::string> calls;
    panel.labelChanged = [&](MpShape* s) { calls.push_back("label " + s->label); };
    panel.deleted = [&](MpShape* s) { calls.push_back(s == q ? "deleted" : "other"); };
    panel.setPosition(10, 560);
    panel.setSize(190, 300);
    update();
    // One code point, stored in the label as its three UTF-8 bytes.
    typeInto(*panel.scrollView, *panel.labelInput, U"\u58c1");
    EXPECT_EQ(q->label, "\xe5\xa3\x81");
    const ofxDatGuiComponent* remove = deleteButton(*panel.scrollView);
    ASSERT_NE(remove, nullptr);
    clickInView(*panel.scrollView, *remove);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "deleted"), 1);
    // Whatever is reached afterwards does nothing.
    panel.onDeleteButton(ofxDatGuiButtonEvent(nullptr));
    panel.onDropdownEvent(ofxDatGuiDropdownEvent(panel.flipDropdown, 4, 1));
    panel.onTextInputEvent(ofxDatGuiTextInputEvent(panel.labelInput, "late"));
    EXPECT_EQ(calls, (std::vector<std::string>{"label \xe5\xa3\x81", "deleted"}));
    // The flip event after deletion left flipType at 0.
    EXPECT_EQ(q->flipType, 0);
}

// A slider of the panel, moved with the mouse, changes what the output shows
// next to that edge.
TEST_F(ShapePanelTest, LeftWidthSliderDarkensTheOutputAtTheLeftEdge) {
    auto white = addSource(new MpSourceImage("white", std::string(ZB_TEST_DATA_DIR) + "/white16.png"));
    // The 16 x 16 white image is stretched over x 400 to 1200 and y 100 to 500; row 300 crosses
    // the middle.
    MpShape* shape = addQuad(white, {0, 0, 16, 16}, {{400, 100}, {1200, 100}, {1200, 500}, {400, 500}});
    shape->softEdge = true;
    loadedPool();
    // Each call draws the shape alone into a fresh frame and reads the red channel at (x, 300).
    auto brightness = [&](int x) {
        startFrame(window);
        pool->drawShape(*shape, {0, 0, 0});
        return windowPixel(x, 300).r;
    };
    // x 440 is 40 / 800 = 5 % into the output, so near full white before soft edge is applied.
    const int before = brightness(440);
    EXPECT_GT(before, 240);

    UiEditShape panel({shape});
    panel.setPosition(10, 560);
    panel.setSize(190, 300);
    update();
    // Scroll the column so that the slider is on show, then drag its bar.
    while (panel.leftWidthSlider->getY() + panel.leftWidthSlider->getHeight() > panel.scrollView->getRect().height) {
        ofMouseEventArgs wheel(ofMouseEventArgs::Scrolled, 100, 700);
        wheel.scrollY = -10;
        const int was = panel.leftWidthSlider->getY();
        ofEvents().notifyMouseEvent(wheel);
        update();
        ASSERT_LT(panel.leftWidthSlider->getY(), was);
    }
    // A press at 95 % of the slider sets the left band to over half the width, and the right edge
    // stays at 0.
    clickInView(*panel.scrollView, *panel.leftWidthSlider, 0.95f);
    EXPECT_GT(shape->leftWidth, 0.5);
    EXPECT_EQ(shape->rightWidth, 0);

    EXPECT_LT(brightness(440), before - 100);  // 5 % into a band of over half the width
    EXPECT_GT(brightness(1160), 240);            // the right edge as it was
}

// -------------------------------------------------------------- source

std::vector<std::string> labelsOfPanel(const ofxDatGui& panel) {
    // Gathers the panel's rows by index so that labelsOf can read them.
    std::vector<const ofxDatGuiComponent*> items;
    for (int i = 0; i < panel.getNumItems(); ++i) items.push_back(panel.get(i));
    return labelsOf(items);
}

// The first row is the source's file name without its directory. The built-in test pattern has no
// Delete, and only a video gets the player rows.
TEST_F(UiTest, SourcePanelRowsByKindAndBuiltIn) {
    sources.addTestPatternSource();
    const std::vector<std::string> assign = {"-", "Assign to selected surface", "-", "Assign to all surfaces"};
    auto rows = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> r = {name};
        r.insert(r.end(), assign.begin(), assign.end());
        r.insert(r.end(), more.begin(), more.end());
        return r;
    };
    // A pool with nothing loaded, enough for the panel to build its rows.
    MpMediaPool noMedia(&mapping);
    struct Case {
        std::shared_ptr<MpSource> source;
        std::vector<std::string> rows;
    } cases[] = {
        {sources.sources[0], rows("test-pattern.png", {})},
        {addSource(new MpSourceVideo("v", "/films/a clip.MP4")),
         rows("a clip.MP4", {"-", "Play", "Pause", "Loop", "Pos", "Volume", "-", "Delete"})},
        {addSource(new MpSourceSpout("s", "camera")), rows("camera", {"-", "Delete"})},
        {addSource(new MpSourceImage("i", "/p/photo.png")), rows("photo.png", {"-", "Delete"})},
    };
    for (const Case& c : cases) {
        UiEditSource panel(c.source, &noMedia);
        EXPECT_EQ(labelsOfPanel(*panel.panel), c.rows) << c.source->type;
    }
}

class SourcePanelVideoTest : public UiTest {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        // Clips are only made when there is a display. Otherwise clips stays null and SetUp
        // returns on the skip before using it.
        if (display && *display) clips = std::make_unique<testclips::ClipFolder>();
    }
    static void TearDownTestSuite() { clips.reset(); }
    void SetUp() override {
        UiTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(clips->ready()) << clips->problem();
        video = addSource(new MpSourceVideo("clip", clips->path("count.mp4")));
        shape = addQuad(video, {0, 0, testclips::kWidth, testclips::kHeight},
                        {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
        loadedPool();
        panel = std::make_unique<UiEditSource>(video, pool.get());
        panel->setPosition(1400, 500);
        panel->setSize(190, 370);
        // Every command is recorded. 0 plays, and any other value pauses.
        panel->videoCommand = [this](std::shared_ptr<MpSourceVideo> v, int command) {
            commands.push_back(command);
            command == 0 ? pool->play(v->id) : pool->pause(v->id);
        };
    }
    void TearDown() override {
        panel.reset();
        UiTest::TearDown();
    }
    // One frame as the editor runs it; the frame number the shape shows.
    // The player's position just before and just after the panel's update,
    // which reads it, go to posBefore and posAfter.
    int frame() {
        // The pool update comes first so that the panel's update reads a fresh position. The
        // position is read on both sides of that update, then the frame is drawn.
        pool->update();
        posBefore = pool->getPosition("clip");
        update();
        posAfter = pool->getPosition("clip");
        startFrame(window);
        pool->drawShape(*shape, {0, 0, 0});
        // (200, 150) is the centre of the 400 x 300 output. A pixel that is not a counter colour
        // gives -1.
        const Rgba p = windowPixel(200, 150);
        return testclips::isCounterColour(p.r, p.g, p.b) ? testclips::frameOf(p.r, p.g) : -1;
    }
    ofxDatGuiComponent* row(const std::string& label) {
        // The first row with that label, or nullptr.
        for (int i = 0; i < panel->panel->getNumItems(); ++i)
            if (panel->panel->get(i)->getLabel() == label) return panel->panel->get(i);
        return nullptr;
    }

    static std::unique_ptr<testclips::ClipFolder> clips;
    std::shared_ptr<MpSource> video;
    MpShape* shape = nullptr;
    std::unique_ptr<UiEditSource> panel;
    std::vector<int> commands;
    double posBefore = 0, posAfter = 0;
};
std::unique_ptr<testclips::ClipFolder> SourcePanelVideoTest::clips;

TEST_F(SourcePanelVideoTest, PlayAnimatesTheShapeAndPosFollowsWithoutSeeking) {
    int events = 0;
    panel->posSlider->onSliderEvent([&](ofxDatGuiSliderEvent) { ++events; });
    const int first = frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(panel->posSlider->getValue(), 0);  // follows the stopped player, not its 0.5

    clickWidget(*row("Play"));
    EXPECT_EQ(commands, std::vector<int>{0});
    double lastPos = 0;
    int shown = first;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The loop stops at frame 12 or after ten seconds, whichever comes first, with 4 ms between
    // frames.
    while (shown < 12 && std::chrono::steady_clock::now() < deadline) {
        shown = frame();
        EXPECT_GE(panel->posSlider->getValue(), lastPos);
        // The slider shows what the player said during the panel's update:
        // the clock runs on, so between the readings around it (a float's
        // rounding apart), however long the frame took.
        constexpr double kFloat = 1e-6;
        EXPECT_GE(panel->posSlider->getValue(), posBefore - kFloat);
        EXPECT_LE(panel->posSlider->getValue(), posAfter + kFloat);
        lastPos = panel->posSlider->getValue();
        std::this_thread::sleep_for(4ms);
    }
    EXPECT_GE(shown, 12);  // the picture moved on
    EXPECT_GT(lastPos, 0.2);
    // Following the player moved the slider without raising a single slider event, so nothing
    // seeked.
    EXPECT_EQ(events, 0);
}

TEST_F(SourcePanelVideoTest, LoopPosAndVolumeGoStraightToThePlayer) {
    // at() throws if the pool holds no player for the clip.
    ofVideoPlayer& player = *pool->videosById.at("clip");
    const float volume = player.getVolume();
    const ofLoopType loop = player.getLoopState();
    frame();  // the panel sends nothing of its own
    EXPECT_EQ(player.getVolume(), volume);
    EXPECT_EQ(player.getLoopState(), loop);
    EXPECT_FALSE(static_cast<ofxDatGuiToggle*>(row("Loop"))->getChecked());

    // The player loops from the start; the toggle starts off all the same.
    // Each click sends the toggle's new state.
    for (const ofLoopType expected : {OF_LOOP_NORMAL, OF_LOOP_NONE, OF_LOOP_NORMAL}) {
        clickWidget(*row("Loop"));
        EXPECT_EQ(player.getLoopState(), expected);
    }
    // Far from the player's full volume, near the bar's low end.
    auto* volumeSlider = static_cast<ofxDatGuiSlider*>(row("Volume"));
    // The bar begins 35 % into the widget, so this press lands 20 % along the bar: 0.35 + 0.13 =
    // 0.48 of the width.
    clickWidget(*volumeSlider, 0.35f + 0.65f * 0.2f);
    EXPECT_LT(volumeSlider->getValue(), 0.4f);
    EXPECT_FLOAT_EQ(player.getVolume(), volumeSlider->getValue());
    // A press on the bar seeks there.
    const float bar = 0.35f + 0.65f * 0.6f;  // past the label column
    clickWidget(*row("Pos"), bar);
    const double wanted = panel->posSlider->getValue();
    EXPECT_GT(wanted, 0.3);
    frame();
    // After one frame, the player is within 0.1 of the position the slider asked for.
    EXPECT_NEAR(pool->getPosition("clip"), wanted, 0.1);
}

TEST_F(SourcePanelVideoTest, DeleteReportsTheSourceAndSilencesTheHandlers) {
    int deleted = 0;
    panel->deleted = [&](std::shared_ptr<MpSource> s) {
        ++deleted;
        // Deleting is the editor's: the panel has touched neither the shapes
        // nor the media.
        EXPECT_EQ(s, video);
        EXPECT_EQ(shape->source, video);
        EXPECT_EQ(pool->videosById.count("clip"), 1u);
    };
    clickWidget(*row("Delete"));
    EXPECT_EQ(deleted, 1);
    // Deleting clears the panel's source, which is what makes the later handlers do nothing.
    EXPECT_FALSE(panel->source);

    // Whatever is reached afterwards does nothing.
    panel->onPlayButton(ofxDatGuiButtonEvent(nullptr));
    panel->onLoopToggle(ofxDatGuiToggleEvent(nullptr, true));
    panel->onPosSlider(ofxDatGuiSliderEvent(nullptr, 0.5f, 0.5f));
    panel->onDeleteButton(ofxDatGuiButtonEvent(nullptr));
    update();
    // No play or pause command was sent after the deletion.
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(deleted, 1);
}

}  // namespace
