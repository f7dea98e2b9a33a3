// The canvas's mouse handling, hit testing and snap search, driven by
// synthetic mouse events and a fake clock.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiTestSupport.h"
#include "mapping/MpDisplay.h"
#include "ui/UiPanel.h"
#include "ui/UiShape.h"

namespace {

// Fixture: the canvas covers the window rectangle (100, 50) to (500, 350). Its clock reads the
// member now, so each test sets press and release times by assigning now. Each element the canvas
// reports through the selection callback is appended to picks.
class CanvasTest : public ::testing::Test {
protected:
    CanvasTest() : canvas("outputPanel") {
        canvas.x = 100;
        canvas.y = 50;
        canvas.width = 400;
        canvas.height = 300;
        // The lambda reads now at each call, so changes to now after construction are what the
        // canvas sees.
        canvas.clock = [this] { return now; };
        canvas.setSelectionCallback([this](UiElement* e) { picks.push_back(e); });
    }

    // The window position of a canvas point.
    glm::vec2 win(glm::vec2 c) const {
        // Maps a canvas point to the window, the inverse of what a press records. At zoom 2 and
        // pan (10, 20), the canvas point (110, 120) gives ((110 - 10) * 2 + 100, (120 - 20) * 2 +
        // 50) = (300, 250), the third press case.
        return {(c.x - canvas.pan.x) * canvas.zoom + canvas.x, (c.y - canvas.pan.y) * canvas.zoom + canvas.y};
    }
    // These helpers convert canvas points with win and pass the window coordinates to the
    // support's mouse functions, so tests can be written in canvas units at any zoom.
    void pressAt(glm::vec2 c) { mousePress(win(c).x, win(c).y); }
    void dragTo(glm::vec2 c) { mouseDrag(win(c).x, win(c).y); }
    void releaseAt(glm::vec2 c) { mouseRelease(win(c).x, win(c).y); }

    // A square quad, corners clockwise from the top-left.
    UiQuad* square(const std::string& id, float x, float y, float size) {
        return canvas.addElement<UiQuad>(id, x, y, x + size, y, x + size, y + size, x, y + size);
    }
    // Displays are put on layer 1, so a canvas on its default layer skips them in hit tests but
    // not in the snap search.
    UiDisplay* display(const std::string& id, int x, int y, int w, int h) {
        auto* d = canvas.addElement<UiDisplay>(id, std::make_shared<MpDisplay>(x, y, w, h, id));
        d->layer = 1;
        return d;
    }

    LogCapture log;  // keeps the notices off the console
    // The fake time starts above zero, so a press at the fake start time is not at zero.
    float now = 100;
    UiPanel canvas;
    std::vector<UiElement*> picks;
};

TEST_F(CanvasTest, PressRecordsTheCanvasPointUnderTheMouse) {
    struct Case {
        float zoom;
        glm::vec2 pan, window, canvasPoint;
    };
    // Each window point is mapped back as (window - origin) / zoom + pan. In the second case, (130
    // - 100, 80 - 50) / 0.3 = (100, 100), and adding the pan gives (-100, -300). The last case,
    // (500, 350), is exactly the bottom-right corner and still counts as inside.
    const Case cases[] = {
        {1.0f, {0, 0}, {100, 50}, {0, 0}},
        {0.3f, {-200, -400}, {130, 80}, {-100, -300}},
        {2.0f, {10, 20}, {300, 250}, {110, 120}},
        {0.5f, {5, -5}, {500, 350}, {805, 595}},  // bottom-right corner: inside
    };
    for (const Case& c : cases) {
        canvas.zoom = c.zoom;
        canvas.pan = c.pan;
        // Advancing the clock before each press shows that pressTime is taken from the fake clock
        // at that press.
        now += 1;
        mousePress(c.window.x, c.window.y);
        EXPECT_TRUE(canvas.pressedInside) << c.window.x << ", " << c.window.y;
        EXPECT_NEAR(canvas.pressPos.x, c.canvasPoint.x, 1e-3);
        EXPECT_NEAR(canvas.pressPos.y, c.canvasPoint.y, 1e-3);
        EXPECT_EQ(canvas.pressTime, now);
        mouseRelease(c.window.x, c.window.y);
    }
    // The points lie half a pixel past the left, bottom and right edges, so the edges themselves
    // belong to the canvas and nothing beyond them does.
    for (glm::vec2 outside : {glm::vec2(99.5f, 60), glm::vec2(200, 350.5f), glm::vec2(500.5f, 60)}) {
        mousePress(outside.x, outside.y);
        EXPECT_FALSE(canvas.pressedInside) << outside.x << ", " << outside.y;
        mouseRelease(outside.x, outside.y);
    }
}

TEST_F(CanvasTest, HitTestPrefersSelectedThenHandlesThenBodiesOfItsLayer) {
    UiQuad* bottom = square("bottom", 0, 0, 100);
    UiQuad* top = square("top", 20, 20, 100);
    UiDisplay* screen = display("screen", -50, -50, 300, 300);
    const glm::vec2 both(60, 60);  // in both bodies

    // Neither quad is selected, so the quad added later is the topmost one and wins at a point
    // both bodies cover.
    EXPECT_EQ(canvas.hitTest(both, true), top);
    bottom->selected = true;
    // With the second argument true, a selected shape is preferred over a higher one.
    EXPECT_EQ(canvas.hitTest(both, true), bottom);
    // With false, the selection is ignored and the topmost body wins again.
    EXPECT_EQ(canvas.hitTest(both, false), top);
    // A handle of the lower quad, inside the upper body, wins in pass 0.
    EXPECT_EQ(canvas.hitTest({100, 100}, false), bottom->points[2].get());
    // The selected shape answers with its handle under the point.
    EXPECT_EQ(canvas.hitTest({0, 0}, true), bottom->points[0].get());
    EXPECT_EQ(canvas.hitTest({-40, -40}, true), nullptr);  // the display is on layer 1

    canvas.layer = 1;
    EXPECT_EQ(canvas.hitTest(both, true), screen);  // selected shapes are of another layer
    screen->selected = true;
    // Once the display is selected on the canvas's layer, it answers at (-40, -40). (400, 400) is
    // outside its span of -50 to 250.
    EXPECT_EQ(canvas.hitTest({-40, -40}, true), screen);
    EXPECT_EQ(canvas.hitTest({400, 400}, true), nullptr);
}

TEST_F(CanvasTest, PressHoldsDragMovesReleaseLetsGo) {
    UiQuad* quad = square("quad", 0, 0, 200);
    // Each EventCount counts the emissions of one event, so the test can check exactly how many
    // notifications each mouse step causes.
    EventCount started(quad->dragStarted), moved(quad->dragged), ended(quad->dragEnded), changed(quad->changed);

    // A press reports the hit element and holds it as a drag target. The dragging flag stays false
    // until the first drag event.
    pressAt({100, 100});
    ASSERT_EQ(picks, std::vector<UiElement*>{quad});
    ASSERT_EQ(canvas.dragTargets.size(), 1u);
    EXPECT_EQ(canvas.dragTargets.begin()->first, quad);
    EXPECT_FALSE(canvas.dragging);
    // The hit is also logged as a notice of the form hit:<id>.
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "hit:quad"));

    dragTo({110, 105});
    EXPECT_TRUE(canvas.dragging);
    dragTo({130, 90});
    // Two drags, to (110, 105) and then to (130, 90), give one drag start and one dragged and
    // changed per drag event. They move the quad by (30, -10) in total, taken from the press at
    // (100, 100).
    EXPECT_EQ(started.n, 1);
    EXPECT_EQ(moved.n, 2);
    EXPECT_EQ(changed.n, 2);
    EXPECT_EQ(quad->points[0]->position, glm::vec2(30, -10));
    EXPECT_EQ(quad->points[2]->position, glm::vec2(230, 190));

    // The held element follows the mouse outside the rectangle too.
    mouseDrag(700, 60);
    EXPECT_EQ(moved.n, 3);
    // The release is outside the canvas. It still ends the drag and empties the targets, but it
    // runs no click test, so picks still holds only the press report.
    mouseRelease(700, 60);
    EXPECT_EQ(ended.n, 1);
    EXPECT_FALSE(canvas.dragging);
    EXPECT_TRUE(canvas.dragTargets.empty());
    EXPECT_EQ(picks.size(), 1u);  // no click test outside
}

TEST_F(CanvasTest, PressOutsideOrInAnotherCanvasLetsGoWithoutDragEnd) {
    UiPanel other("inputPanel");
    other.x = 600;
    other.y = 50;
    UiQuad* quad = square("quad", 0, 0, 200);
    EventCount ended(quad->dragEnded);

    pressAt({100, 100});
    ASSERT_FALSE(canvas.dragTargets.empty());
    // The other canvas starts at x 600, so (650, 100) is inside it and outside this one. This
    // canvas then drops its target without a drag end, and the later drag leaves the quad where it
    // was.
    mousePress(650, 100);  // inside the other canvas
    EXPECT_TRUE(canvas.dragTargets.empty());
    EXPECT_FALSE(canvas.pressedInside);
    EXPECT_TRUE(other.pressedInside);
    mouseDrag(660, 100);
    mouseRelease(660, 100);
    EXPECT_EQ(ended.n, 0);
    EXPECT_EQ(quad->points[0]->position, glm::vec2(0, 0));
}

TEST_F(CanvasTest, DragOnEmptySpacePansOnlyAfterAPressInside) {
    canvas.zoom = 0.3f;
    canvas.pan = {-200, -400};
    mousePress(200, 100);
    // At zoom 0.3, 30 pixels are 100 canvas units, so pan.x goes from -200 to -300. The content
    // follows the mouse, and the y pan is untouched.
    mouseDrag(230, 100);  // 30 pixels right
    EXPECT_NEAR(canvas.pan.x, -300, 1e-3);
    EXPECT_NEAR(canvas.pan.y, -400, 1e-3);
    mouseRelease(230, 100);

    // The press is left of the canvas. A drag that later enters the canvas must not pan, because
    // no press happened inside.
    mousePress(50, 100);  // outside, then into the canvas
    mouseDrag(200, 100);
    mouseDrag(230, 130);
    EXPECT_NEAR(canvas.pan.x, -300, 1e-3);
    EXPECT_NEAR(canvas.pan.y, -400, 1e-3);
    mouseRelease(230, 130);
}

TEST_F(CanvasTest, PressOnASelectedElementDoesNotReportItAgain) {
    UiQuad* quad = square("quad", 0, 0, 200);
    quad->selected = true;
    pressAt({100, 100});
    // The press still holds the selected quad as its drag target, but a press on an already
    // selected element does not fire the callback.
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(canvas.dragTargets.begin()->first, quad);
}

TEST_F(CanvasTest, QuickShortReleaseInsideIsAClickOnTheTopMostElement) {
    UiQuad* bottom = square("bottom", 0, 0, 200);
    UiQuad* top = square("top", 50, 50, 200);
    bottom->selected = true;
    canvas.zoom = 0.5f;
    struct Case {
        float seconds;
        glm::vec2 move;  // canvas units
        bool click;
    };
    // A release counts as a click only under 0.4 s and under 10 canvas units from the press. 0.39
    // s with 9.9 units clicks; 0.4 s does not; 10 units does not; and (6, 8) is exactly 10 units
    // long, so it does not either. A click picks the topmost element (top), not the selected one
    // that was held.
    const Case cases[] = {
        {0.0f, {0, 0}, true},       {0.39f, {9.9f, 0}, true}, {0.4f, {0, 0}, false},
        {0.1f, {10, 0}, false},     {0.1f, {6, 8}, false},    {0.1f, {0, -9.9f}, true},
    };
    for (const Case& c : cases) {
        picks.clear();
        now = 64;
        pressAt({100, 100});  // picks the selected bottom quad, reports nothing
        now = 64 + c.seconds;
        releaseAt(glm::vec2(100, 100) + c.move);
        if (c.click)
            EXPECT_EQ(picks, std::vector<UiElement*>{top}) << c.seconds << "s " << c.move.x << ", " << c.move.y;
        else
            EXPECT_TRUE(picks.empty()) << c.seconds << "s " << c.move.x << ", " << c.move.y;
    }
    // A short drag within both limits is a click as well, picked before the drag end.
    picks.clear();
    // Within both limits, a 4-unit drag still moves the held bottom quad by (4, 0) and ends as a
    // click on top.
    now = 128;
    pressAt({100, 100});
    dragTo({104, 100});
    releaseAt({104, 100});
    EXPECT_EQ(picks, std::vector<UiElement*>{top});
    EXPECT_EQ(bottom->points[0]->position, glm::vec2(4, 0));
}

TEST_F(CanvasTest, ReleaseBeforeAnyPressInsideIsNeverAClick) {
    square("quad", -10, -10, 20);  // covers the canvas point (0, 0) = pressPos
    now = 0.1f;                    // just after start-up
    mousePress(50, 60);            // outside
    // No press inside has happened yet, so the release is not compared against the initial press
    // time and position.
    mouseRelease(100, 50);         // inside, at the initial pressPos
    EXPECT_TRUE(picks.empty());
}

TEST_F(CanvasTest, ClickTestUsesTheLastPressInsideEvenAfterAPressElsewhere) {
    UiQuad* quad = square("quad", 0, 0, 200);
    now = 10;
    pressAt({100, 100});
    releaseAt({100, 100});
    picks.clear();
    now = 10.2f;
    mousePress(50, 60);     // outside: pressTime and pressPos stay
    releaseAt({105, 100});  // 0.2 s and 5 units from the press inside
    // The outside press does not reset the reference, so the click is measured from the press at
    // 10 s.
    EXPECT_EQ(picks, std::vector<UiElement*>{quad});
}

TEST_F(CanvasTest, ClearDropsTheHeldElementAndTheDragThenPans) {
    square("quad", 0, 0, 200);
    pressAt({100, 100});
    dragTo({110, 100});
    ASSERT_TRUE(canvas.dragging);
    // clear removes every element and drops the drag targets but keeps the dragging flag. The rest
    // of the same drag then pans the empty canvas until the release ends it.
    canvas.clear();
    EXPECT_TRUE(canvas.getElements().empty());
    EXPECT_TRUE(canvas.dragTargets.empty());
    EXPECT_TRUE(canvas.dragging);
    const glm::vec2 pan = canvas.pan;
    dragTo({120, 100});
    EXPECT_NE(canvas.pan, pan);
    mouseRelease(300, 200);
    EXPECT_FALSE(canvas.dragging);
}

TEST_F(CanvasTest, SelectionSettersTouchOnlyTheirKindAndTheFirstWithTheId) {
    UiDisplay* screen = display("a", 0, 0, 10, 10);
    UiQuad* quad = square("b", 0, 0, 10);
    UiQuad* twin = square("b", 0, 0, 10);
    // Each setter looks only at its own kind, so a shape id passed to the display setter changes
    // nothing, and an unknown id is ignored.
    canvas.setShapeSelected("a", true);
    canvas.setDisplaySelected("b", true);
    canvas.setDisplaySelected("none", true);
    EXPECT_TRUE(canvas.getSelectedElements().empty());
    canvas.setDisplaySelected("a", true);
    // Two shapes share id b. Only the first one added is selected, and getSelectedElements lists
    // elements in the order they were added.
    canvas.setShapeSelected("b", true);
    EXPECT_EQ(canvas.getSelectedElements(), (std::vector<UiElement*>{screen, quad}));
    EXPECT_FALSE(twin->selected);
}

// The snap search at zoom 0.3: the radius is 6 / 0.3 = 20 canvas units.
TEST_F(CanvasTest, NearestCornerWithinSixPixels) {
    // far is well outside the radius of target, so a start of far excludes no candidate.
    canvas.zoom = 0.3f;
    const glm::vec3 far(-500, -500, 0), target(100, 100, 0);
    struct Case {
        const char* what;
        glm::vec3 start;
        std::vector<std::vector<glm::vec3>> elements;
        bool found;
        glm::vec2 out;
    };
    // The cases show the rules: the distance must be strictly below 20 units, and any corner equal
    // to the start or to the target is skipped. Among equal distances, the corner seen first wins,
    // both across elements and within one element.
    const Case cases[] = {
        {"19.9 units snaps", far, {{{119.9f, 100, 0}}}, true, {119.9f, 100}},
        {"20 units does not", far, {{{120, 100, 0}}}, false, {}},
        {"the nearest wins", far, {{{110, 100, 0}, {100, 95, 0}}}, true, {100, 95}},
        {"the start is no candidate", {100, 105, 0}, {{{100, 105, 0}}, {{100, 105, 0}}}, false, {}},
        {"the next after the start", {100, 105, 0}, {{{100, 105, 0}, {110, 100, 0}}}, true, {110, 100}},
        {"the exact target is no candidate", far, {{{100, 100, 0}, {108, 100, 0}}}, true, {108, 100}},
        {"first of equal distances", far, {{{110, 100, 0}}, {{90, 100, 0}}}, true, {110, 100}},
        {"first of equal, same element", far, {{{100, 90, 0}, {100, 110, 0}}}, true, {100, 90}},
    };
    for (const Case& c : cases) {
        canvas.clear();
        for (const auto& corners : c.elements) canvas.addElement<CornerElement>(corners);
        // z is set to 7 so the checks can see that a hit writes only x and y, and that a miss
        // leaves out unchanged.
        glm::vec3 out(-1, -1, 7);
        EXPECT_EQ(canvas.findNearestCorner(c.start, target, out), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(glm::vec2(out), c.out) << c.what;
            EXPECT_EQ(out.z, 7) << c.what;
        } else {
            EXPECT_EQ(out, glm::vec3(-1, -1, 7)) << c.what;
        }
    }
}

TEST_F(CanvasTest, SnapSearchLooksAtEveryLayerUnlessDisabled) {
    canvas.zoom = 0.3f;
    canvas.layer = 0;
    // The display is on layer 1 while the canvas is on layer 0, yet its corner (110, 100) is
    // found. Only snapEnabled turns the search off.
    display("screen", 110, 100, 50, 50);  // layer 1
    glm::vec3 out;
    EXPECT_TRUE(canvas.findNearestCorner({0, 0, 0}, {100, 100, 0}, out));
    EXPECT_EQ(glm::vec2(out), glm::vec2(110, 100));
    canvas.snapEnabled = false;
    EXPECT_FALSE(canvas.findNearestCorner({0, 0, 0}, {100, 100, 0}, out));
}

TEST_F(CanvasTest, DraggedHandleSnapsOntoCornersButNotBackToItsStart) {
    canvas.zoom = 0.5f;  // radius 12 units
    UiQuad* quad = square("quad", 0, 0, 100);
    display("screen", 200, 0, 50, 50);
    UiPoint* p1 = quad->points[1].get();
    EventCount changed(quad->changed);

    pressAt({100, 0});
    dragTo({195, 5});  // (195, 5): 7.1 units from the display's corner (200, 0)
    // The handle lands on the display corner instead of the mouse point, and the quad reports one
    // change for the drag event.
    EXPECT_EQ(p1->position, glm::vec2(200, 0));
    EXPECT_EQ(changed.n, 1);
    // At (160, 5) no corner lies within 12 units, so the handle follows the mouse.
    dragTo({160, 5});
    EXPECT_EQ(p1->position, glm::vec2(160, 5));
    dragTo({195, 5});
    releaseAt({195, 5});
    EXPECT_EQ(p1->position, glm::vec2(200, 0));
    // The release keeps the snapped position as the handle's new start.
    EXPECT_EQ(p1->start, glm::vec2(200, 0));

    // Dragged on from there, it does not stick to where this drag started,
    // and its old place (100, 0) is no corner any more.
    now += 10;
    pressAt({200, 0});
    // (203, 2) is about 3.6 units from (200, 0), but that corner is where this drag started. It is
    // skipped even though a display corner sits there, so the handle follows the mouse.
    dragTo({203, 2});
    EXPECT_EQ(p1->position, glm::vec2(203, 2));
    // (104, 3) is 5 units from the old place (100, 0), yet nothing snaps, because the handle's
    // start has moved to (200, 0).
    dragTo({104, 3});
    EXPECT_EQ(p1->position, glm::vec2(104, 3));
    releaseAt({104, 3});
}

}  // namespace
