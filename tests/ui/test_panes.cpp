// The display and shape panes on the real widget kit: objects they add,
// what their lists show, and selection by click, modifier and canvas pick.
#include "PanelTestSupport.h"
#include "UiProjectorPane.h"
#include "UiShapePane.h"

namespace {

// Collects every toggle's check state in list order. Comparing whole vectors also proves that no
// other entry changed.
std::vector<bool> checkedOf(const UiListPane& pane) {
    std::vector<bool> out;
    for (auto* t : pane.toggles) out.push_back(t->getChecked());
    return out;
}
// The list's labels in order; the tests use them to check the numbering and the renames.
std::vector<std::string> labelsOfList(const UiListPane& pane) {
    std::vector<std::string> out;
    for (auto* t : pane.toggles) out.push_back(t->getLabel());
    return out;
}

// Where the pane's toggle i is on the window.
glm::vec2 toggleCentre(const UiListPane& pane, int i) {
    // Toggle positions are relative to the list, so the list rectangle's origin is added. at()
    // throws for an index the pane does not have.
    const ofxDatGuiToggle* t = pane.toggles.at(i);
    return {pane.list->getRect().x + t->getX() + t->getWidth() / 2.0f,
            pane.list->getRect().y + t->getY() + t->getHeight() / 2.0f};
}

class ProjectorPaneTest : public UiTest {};

TEST_F(ProjectorPaneTest, PlusProjAddsANumberedFullHdDisplayAndSelectsIt) {
    // The label PROJ1 is already taken, so the button must number the new display PROJ2.
    auto* taken = new MpDisplay(5, 5, 10, 10);
    taken->label = "PROJ1";
    mapping.addDisplay(taken);
    auto* lower = new MpDisplay(5, 5, 10, 10);
    lower->label = "proj2";  // case counts: does not block PROJ2
    mapping.addDisplay(lower);
    UiProjectorPane pane(&mapping);
    pane.setPosition(10, 150);
    std::vector<std::string> calls;
    MpDisplay* reported = nullptr;
    pane.added = [&](MpDisplay* d) { calls.push_back("added " + d->label); };
    pane.selectionChanged = [&](MpDisplay* d) {
        calls.push_back("selected");
        reported = d;
    };

    // The button, clicked as the user does.
    ASSERT_EQ(pane.buttons->getNumItems(), 1);
    EXPECT_EQ(pane.buttons->get(0)->getLabel(), "+proj");
    clickWidget(*pane.buttons->get(0));

    ASSERT_EQ(mapping.displays.size(), 3u);
    const MpDisplay& d = *mapping.displays.back();
    EXPECT_EQ(d.label, "PROJ2");
    // A new display takes its monitor's size, at x 0, y 0 and index 0 (the 1600 x 900 test shows
    // the size following the monitor).
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.width, d.height, d.index}), (std::vector<int>{0, 0, 1920, 1080, 0}));
    EXPECT_EQ(d.id.size(), 36u);
    // The added callback runs before selectionChanged, and each runs once per click.
    EXPECT_EQ(calls, (std::vector<std::string>{"added PROJ2", "selected"}));
    EXPECT_EQ(reported, &d);
    EXPECT_EQ(labelsOfList(pane), (std::vector<std::string>{"PROJ1", "proj2", "PROJ2"}));
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, false, true}));
    // Each toggle is named by its display's id, which is how list entries are matched to the
    // model.
    EXPECT_EQ(pane.toggles.back()->getName(), d.id);
}

TEST_F(ProjectorPaneTest, OneDisplayAtATimeAndNullForNone) {
    for (int i = 0; i < 3; ++i) mapping.addDisplay(new MpDisplay(0, 0, 10, 10));
    UiProjectorPane pane(&mapping);
    pane.setPosition(10, 150);
    std::vector<MpDisplay*> reported;
    pane.selectionChanged = [&](MpDisplay* d) { reported.push_back(d); };

    const glm::vec2 second = toggleCentre(pane, 1);
    click(second.x, second.y);
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, true, false}));
    // A click on the checked one keeps it checked (the kit's flip is undone).
    click(second.x, second.y);
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, true, false}));
    LogCapture log;
    // An empty id unchecks every entry. It logs the notice with nothing after the colon and
    // reports nullptr.
    pane.select("");
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(log.messages(OF_LOG_NOTICE), std::vector<std::string>{"display selected:"});
    // The second click on the already checked entry reports the same display again.
    EXPECT_EQ(reported, (std::vector<MpDisplay*>{mapping.displays[1].get(), mapping.displays[1].get(), nullptr}));
}

class ShapePaneTest : public UiTest {
protected:
    // Labels T0 to Tn-1, in the order of mapping.shapes.
    void makeShapes(int n) {
        for (int i = 0; i < n; ++i) addTriangle("T" + std::to_string(i));
    }
    // One entry for each selectionChanged call, so tests check both how many reports came and what
    // each held.
    std::vector<std::vector<MpShape*>> reported;
    void watch(UiShapePane& pane) {
        pane.selectionChanged = [this](std::vector<MpShape*> s) { reported.push_back(s); };
    }
};

// Where the homography sends an input point.
glm::vec2 warp(const MpShape& shape, glm::vec2 p) {
    // The input point is lifted to z 0, w 1 and the result is divided by w.
    glm::vec4 q = shape.getHomography() * glm::vec4(p, 0, 1);
    return {q.x / q.w, q.y / q.w};
}

// Numbering runs over every shape's label by prefix. The triangle named QUAD1 makes the first quad
// QUAD2, while TRI numbers on its own from 1. Calling onquad directly numbers just as the button
// does (QUAD3).
TEST_F(ShapePaneTest, PlusQuadAndPlusTriNumberByPrefixOverAllShapes) {
    addTriangle("QUAD1");  // a triangle's label blocks a quad's
    UiShapePane pane(&mapping);
    pane.setPosition(10, 150);
    std::vector<std::string> calls;
    pane.added = [&](MpShape* s) { calls.push_back("added " + s->label); };
    pane.selectionChanged = [&](std::vector<MpShape*> s) { calls.push_back("selected " + s.at(0)->label); };

    ASSERT_EQ(pane.buttons->getNumItems(), 2);
    EXPECT_EQ(pane.buttons->get(0)->getLabel(), "+quad");
    EXPECT_EQ(pane.buttons->get(1)->getLabel(), "+tri");
    clickWidget(*pane.buttons->get(0));
    clickWidget(*pane.buttons->get(1));
    pane.onquad();
    EXPECT_EQ(calls, (std::vector<std::string>{"added QUAD2", "selected QUAD2", "added TRI1", "selected TRI1",
                                               "added QUAD3", "selected QUAD3"}));
    EXPECT_EQ(labelsOfList(pane), (std::vector<std::string>{"QUAD1", "QUAD2", "TRI1", "QUAD3"}));

    const MpShape& quad = *mapping.shapes[1];
    EXPECT_EQ(quad.type, "quad");
    EXPECT_EQ(quad.id.size(), 36u);
    EXPECT_FALSE(quad.source);
    auto* rect = dynamic_cast<MpRect*>(quad.input.get());
    ASSERT_TRUE(rect);
    // The new quad's output is its input rectangle moved by -10 on each axis: 40 - 10 = 30, 40 +
    // 800 - 10 = 830 and 40 + 480 - 10 = 510.
    EXPECT_EQ((glm::vec4{rect->x, rect->y, rect->width, rect->height}), (glm::vec4{40, 40, 800, 480}));
    const std::vector<glm::vec2> out = quad.output->getVertices();
    EXPECT_EQ(out, (std::vector<glm::vec2>{{30, 30}, {830, 30}, {830, 510}, {30, 510}}));
    const std::vector<glm::vec2> in = rect->getVertices();
    // The homography must send each input corner to the matching output corner within 0.01.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(warp(quad, in[i]).x, out[i].x, 1e-2) << i;
        EXPECT_NEAR(warp(quad, in[i]).y, out[i].y, 1e-2) << i;
    }
    const MpShape& tri = *mapping.shapes[2];
    EXPECT_EQ(tri.type, "triangle");
    EXPECT_EQ(tri.input->getType(), "triangle");
    EXPECT_EQ(tri.output->getVertices(), (std::vector<glm::vec2>{{230, 30}, {430, 430}, {30, 430}}));
    // Input and output have their own ids, and the mapping finds the output mesh by its id.
    EXPECT_NE(tri.input->id, tri.output->id);
    EXPECT_EQ(mapping.getMesh(tri.output->id), tri.output);
}

TEST_F(ShapePaneTest, ClicksWithCtrlSuperAndShift) {
    makeShapes(5);
    UiShapePane pane(&mapping);
    pane.setPosition(10, 150);
    watch(pane);
    auto clickToggle = [&](int i) {
        const glm::vec2 c = toggleCentre(pane, i);
        click(c.x, c.y);
    };
    // The state runs {1}, then Ctrl gives {1,3}, then Ctrl on 1 gives {3}. Super adds 0 to make
    // {0,3}, and Shift from 0 to 2 gives {0,1,2,3}. That is five clicks and five reports.
    clickToggle(1);
    holdKey(OF_KEY_LEFT_CONTROL);
    LogCapture log;
    clickToggle(3);
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "isControlPressed"));
    clickToggle(1);  // Ctrl on a checked one takes it out
    releaseKeys();
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, false, false, true, false}));
    // The right Super key acts as Ctrl does: 0 is added and 3 stays.
    holdKey(OF_KEY_RIGHT_SUPER);
    clickToggle(0);
    releaseKeys();
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{true, false, false, true, false}));
    // Shift extends from the last clicked (0) and keeps the rest.
    holdKey(OF_KEY_LEFT_SHIFT);
    clickToggle(2);
    releaseKeys();
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{true, true, true, true, false}));
    ASSERT_EQ(reported.size(), 5u);
    EXPECT_EQ(reported[2], (std::vector<MpShape*>{mapping.shapes[3].get()}));
    EXPECT_EQ(reported[4].size(), 4u);
    EXPECT_EQ(reported[4].front(), mapping.shapes[0].get());
    // A Shift click also becomes the new last clicked entry.
    EXPECT_EQ(pane.lastClicked, mapping.shapes[2]->id);
    // The selected shape is the checked entry highest in the list, not the last clicked one; the
    // refresh test shows the same.
    EXPECT_EQ(pane.getSelectedShape(), mapping.shapes[0].get());

    // A canvas pick with Ctrl held changes nothing and reports again.
    holdKey(OF_KEY_LEFT_CONTROL);
    pane.select(mapping.shapes[4]->id);
    releaseKeys();
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(reported.back().size(), 4u);
    // A plain pick selects that one alone.
    pane.select(mapping.shapes[4]->id);
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(pane.indexOf(mapping.shapes[4]->id), 4);
    EXPECT_EQ(pane.indexOf("none"), -1);
}

TEST_F(ShapePaneTest, RefreshAfterALabelChangeKeepsTheCheckedShapes) {
    makeShapes(4);
    UiShapePane pane(&mapping);
    watch(pane);
    pane.select(mapping.shapes[2]->id);
    holdKey(OF_KEY_LEFT_SHIFT);
    // The pick on 2 followed by a Shift pick on 1 leaves entries 1 and 2 checked.
    pane.select(mapping.shapes[1]->id);
    releaseKeys();
    reported.clear();

    mapping.shapes[2]->label = "renamed";
    pane.refresh(true);
    EXPECT_EQ(labelsOfList(pane), (std::vector<std::string>{"T0", "T1", "renamed", "T3"}));
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(pane.getSelectedShape(), mapping.shapes[1].get());

    // A shape that is gone is not checked again; a plain refresh checks none.
    mapping.removeShape(mapping.shapes[1]->id);
    pane.refresh(true);
    // After the removal the list is T0, renamed, T3, and the renamed shape stays checked by its id
    // at its new index 1.
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, true, false}));
    pane.refresh();
    EXPECT_EQ(checkedOf(pane), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(reported.empty());  // refreshes report nothing
    EXPECT_EQ(pane.getSelectedShape(), nullptr);
}

TEST_F(ShapePaneTest, CheckedToggleOfARemovedShapeReportsNothing) {
    makeShapes(2);
    UiShapePane pane(&mapping);
    watch(pane);
    pane.select(mapping.shapes[0]->id);
    const std::string gone = mapping.shapes[0]->id;
    mapping.removeShape(gone);
    // The selected shape is looked up in the model, so a removed shape gives nullptr even though
    // its toggle is still checked.
    EXPECT_EQ(pane.getSelectedShape(), nullptr);
    holdKey(OF_KEY_LEFT_CONTROL);
    pane.select(gone);
    releaseKeys();
    // A Ctrl pick on the removed id reports an empty selection.
    EXPECT_TRUE(reported.back().empty());
}

TEST_F(ShapePaneTest, HiddenPaneDrawsNothingAndTakesNoClicks) {
    makeShapes(2);
    UiShapePane pane(&mapping);
    pane.setPosition(10, 150);
    watch(pane);
    pane.setVisible(false);
    pane.refresh();
    EXPECT_FALSE(pane.list->getVisible());
    EXPECT_FALSE(pane.buttons->getVisible());

    window->renderer()->setBackgroundColor(0, 0, 0, 255);
    draw();
    // (100, 300) would be on the pane if it were drawn; it keeps the black background.
    EXPECT_EQ(windowPixel(100, 300), (Rgba{0, 0, 0, 255}));
    const glm::vec2 c = toggleCentre(pane, 0);
    click(c.x, c.y);
    clickWidget(*pane.buttons->get(0));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(mapping.shapes.size(), 2u);

    pane.setVisible(true);
    draw();
    // The pane's frame colour, visible once the pane is shown again.
    EXPECT_EQ(windowPixel(15, 400), (Rgba{51, 51, 51, 255}));  // the frame, below the buttons
    click(c.x, c.y);
    EXPECT_EQ(reported.size(), 1u);
    // The clicks made while hidden stay lost once it is shown.
    update();
    EXPECT_EQ(mapping.shapes.size(), 2u);
}

}  // namespace
