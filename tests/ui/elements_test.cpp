// Canvas elements: their hit areas, drags, moves and change notifications.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiTestSupport.h"
#include "mapping/MpDisplay.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpMesh.h"
#include "mapping/MpShape.h"
#include "ui/UiPanel.h"
#include "ui/UiShape.h"
#include "ui/kit/IntCoord.h"

namespace {

// The corners run clockwise from the origin, so points[1] is (size, 0) and points[2] is the
// opposite corner.
std::unique_ptr<UiQuad> unitSquare(float size = 100) {
    return std::make_unique<UiQuad>("q", 0, 0, size, 0, size, size, 0, size);
}

TEST(UiElementTest, ContainsKeepsEachKindsMargins) {
    using Make = std::function<std::unique_ptr<UiElement>()>;
    struct Case {
        const char* what;
        Make make;
        float zoom;
        std::vector<glm::vec2> in, out;
    };
    const Make point = [] { return std::make_unique<UiPoint>(50, 50); };
    const Make screen = [] { return std::make_unique<UiDisplay>("d", std::make_shared<MpDisplay>(100, 50, 200, 100, "d")); };
    const Make square = [] { return unitSquare(); };
    const Make line = [] { return std::make_unique<UiQuad>("l", 0, 0, 10, 0, 20, 0, 30, 0); };
    const Make triangle = [] { return std::make_unique<UiTriangle>("t", 0, 0, 100, 0, 0, 100); };
    const Make flat = [] { return std::make_unique<UiTriangle>("f", 0, 0, 50, 50, 100, 100); };
    const Make preview = [] { return std::make_unique<UiSourcePreview>("source-preview", nullptr); };
    // A handle's box is 6 / zoom units on each side and open at the edge: at zoom 0.5, 11.9 units
    // is in and 12 is out. Display edges count as inside. Shapes lose a tenth along their outer
    // edges, and a quad loses nothing along its diagonal, so (52, 48) is in while (8, 8) is out.
    // Degenerate shapes and a preview without a pool contain nothing.
    const Case cases[] = {
        {"handle, 12 units at zoom 0.5", point, 0.5f, {{61.9f, 50}, {38.1f, 61.9f}, {50, 50}}, {{62, 50}, {50, 38}}},
        {"handle, 6 units at zoom 1", point, 1.0f, {{55.9f, 44.1f}}, {{56, 50}, {50, 44}}},
        {"display, edges included", screen, 1.0f, {{100, 50}, {300, 150}, {200, 100}}, {{99.9f, 50}, {300.1f, 150}, {200, 150.1f}}},
        {"quad: the diagonal has no margin", square, 1.0f, {{50, 50}, {52, 48}, {48, 52}, {12, 12}, {88, 88}}, {{8, 8}, {92, 92}}},
        {"quad: a tenth along each outer edge", square, 1.0f,
         {{50, 15}, {85, 50}, {50, 85}, {15, 50}}, {{50, 5}, {95, 50}, {50, 95}, {5, 50}, {150, 50}}},
        {"quad on one line", line, 1.0f, {}, {{15, 0}, {15, 1}, {5, 0}}},
        {"triangle: a tenth along all edges", triangle, 1.0f, {{20, 20}, {40, 45}, {15, 15}}, {{5, 50}, {50, 5}, {50, 45}, {-5, 20}}},
        {"collinear triangle", flat, 1.0f, {}, {{50, 50}, {20, 20}}},
        {"source preview", preview, 1.0f, {}, {{0, 0}, {10, 10}}},
    };
    for (const Case& c : cases) {
        auto e = c.make();
        for (glm::vec2 p : c.in) EXPECT_TRUE(e->contains(p, c.zoom)) << c.what << " (" << p.x << ", " << p.y << ")";
        for (glm::vec2 p : c.out) EXPECT_FALSE(e->contains(p, c.zoom)) << c.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST(UiElementTest, HandlesAnswerBeforeTheBodyInTheirPasses) {
    auto quad = unitSquare();
    // The quad's body answers in pass 1. Its handles answer in pass 0, and pass -1 lets both
    // answer, with handles first.
    EXPECT_EQ(quad->hitPass, 1);
    EXPECT_EQ(quad->hit({100, 0}, 1, 0), quad->points[1].get());
    EXPECT_EQ(quad->hit({100, 0}, 1, -1), quad->points[1].get());
    // In pass 1, the corner point is outside the shrunken body, so nothing answers there.
    EXPECT_EQ(quad->hit({100, 0}, 1, 1), nullptr);
    EXPECT_EQ(quad->hit({50, 50}, 1, 0), nullptr);
    EXPECT_EQ(quad->hit({50, 50}, 1, 1), quad.get());
    EXPECT_EQ(quad->hit({50, 50}, 1, -1), quad.get());
    EXPECT_EQ(quad->hit({50, 50}, 1, 2), nullptr);
}

TEST(UiElementTest, RectModeMovesTheTwoNeighboursOfAMovedHandle) {
    struct Case {
        int sender;
        glm::vec2 p[4];
    };
    // From the rectangle (0, 0)-(100, 50), the sender moved by (7, 3).
    const Case cases[] = {
        {0, {{7, 3}, {100, 3}, {100, 50}, {7, 50}}},
        {1, {{0, 3}, {107, 3}, {107, 50}, {0, 50}}},
        {2, {{0, 0}, {107, 0}, {107, 53}, {0, 53}}},
        {3, {{7, 0}, {100, 0}, {100, 53}, {7, 53}}},
    };
    for (const Case& c : cases) {
        UiQuad quad("r", 0, 0, 100, 0, 100, 50, 0, 50);
        quad.rectMode = true;
        EventCount changed(quad.changed);
        std::vector<std::unique_ptr<EventCount>> pointChanges;
        for (auto& p : quad.points) pointChanges.push_back(std::make_unique<EventCount>(p->changed));

        quad.points[c.sender]->moveBy(7, 3);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(quad.points[i]->position, c.p[i]) << "sender " << c.sender << ", point " << i;
            // The neighbours are moved without their own changed events, and their start is set
            // too. The quad fires changed once, and edge2 is recomputed from the new corners.
            if (i != c.sender) {
                EXPECT_EQ(quad.points[i]->start, c.p[i]) << "sender " << c.sender << ", point " << i;
                EXPECT_EQ(pointChanges[i]->n, 0) << "sender " << c.sender << ", point " << i;
            }
        }
        EXPECT_EQ(changed.n, 1);
        EXPECT_EQ(quad.edge2, c.p[2] - c.p[0]);
    }
}

TEST(UiElementTest, RectModeDragOfTheBottomRightCornerAndCrossing) {
    UiPanel canvas("inputPanel");
    auto* quad = canvas.addElement<UiQuad>("r", 0, 0, 100, 0, 100, 50, 0, 50);
    quad->rectMode = true;
    EventCount changed(quad->changed);
    UiPoint& p2 = *quad->points[2];
    UiEventArgs args({100, 50}, {0, 0});
    p2.onDragStart(args);
    // Each delta is measured from the drag start, not from the last event: (-150, -80) moves the
    // corner from (100, 50) to (-50, -30). No corners are reordered after crossing, and the quad
    // fires changed once per drag event.
    for (glm::vec2 delta : {glm::vec2(10, 5), glm::vec2(-150, -80)}) {
        args.delta = delta;
        p2.onDrag(args);
    }
    EXPECT_EQ(changed.n, 2);  // once per drag event
    // Dragged past the opposite corner: the points stay crossed.
    EXPECT_EQ(quad->points[0]->position, glm::vec2(0, 0));
    EXPECT_EQ(quad->points[1]->position, glm::vec2(-50, 0));
    EXPECT_EQ(p2.position, glm::vec2(-50, -30));
    EXPECT_EQ(quad->points[3]->position, glm::vec2(0, -30));
}

TEST(UiElementTest, EveryEditNotifiesTheShapeOnce) {
    struct Case {
        const char* what;
        std::function<void(UiShape&)> edit;
    };
    UiEventArgs drag({0, 0}, {12, -4});
    // In every case the shape fires changed exactly once. The handle cases must also make exactly
    // one handle fire changed, and the body cases none.
    const Case cases[] = {
        {"body drag", [&](UiShape& s) { s.onDragStart(drag); s.onDrag(drag); s.onDragEnd(drag); }},
        {"body move", [](UiShape& s) { s.moveBy(3, 4); }},
        {"handle drag", [&](UiShape& s) { s.points[1]->onDragStart(drag); s.points[1]->onDrag(drag); s.points[1]->onDragEnd(drag); }},
        {"handle move", [](UiShape& s) { s.points[2]->moveBy(-1, 2); }},
    };
    for (const Case& c : cases) {
        for (bool triangle : {false, true}) {
            std::unique_ptr<UiShape> shape;
            if (triangle)
                shape = std::make_unique<UiTriangle>("t", 0, 0, 100, 0, 0, 100);
            else
                shape = unitSquare();
            EventCount changed(shape->changed);
            std::vector<std::unique_ptr<EventCount>> pointChanges;
            for (auto& p : shape->points) pointChanges.push_back(std::make_unique<EventCount>(p->changed));
            c.edit(*shape);
            EXPECT_EQ(changed.n, 1) << c.what << (triangle ? " (triangle)" : " (quad)");
            int handleNotices = 0;
            for (auto& n : pointChanges) handleNotices += n->n;
            EXPECT_EQ(handleNotices, std::string(c.what).rfind("handle", 0) == 0 ? 1 : 0) << c.what;
        }
    }
}

TEST(UiElementTest, BodyDragMovesEveryHandleFromWhereTheDragStarted) {
    auto quad = unitSquare();
    quad->points[3]->moveBy(5, 0);  // start stays behind until dragged
    UiEventArgs args({0, 0}, {0, 0});
    // The drag start copies each handle's current position into its start, which keeps the (5, 0)
    // arrow move. The final delta (20, -10) then gives (5, 100) + (20, -10) = (25, 90) for point
    // 3, and edge1 is recomputed as points[1] - points[0].
    quad->onDragStart(args);
    for (glm::vec2 d : {glm::vec2(1, 1), glm::vec2(20, -10)}) {
        args.delta = d;
        quad->onDrag(args);
    }
    const glm::vec2 expected[4] = {{20, -10}, {120, -10}, {120, 90}, {25, 90}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad->points[i]->position, expected[i]) << i;
        EXPECT_EQ(quad->points[i]->start, expected[i]) << i;
    }
    EXPECT_EQ(quad->edge1, glm::vec2(100, 0));
}

TEST(UiElementTest, HandleMovedByArrowsOffersItsOldPlaceUntilDragged) {
    auto quad = unitSquare();
    quad->points[1]->moveBy(10, 0);
    EXPECT_EQ(quad->points[1]->position, glm::vec2(110, 0));
    // Until the handle's own drag starts, getCorners reports its start, (100, 0), rather than its
    // moved position.
    EXPECT_EQ(quad->getCorners()[1], glm::vec3(100, 0, 0));
    UiEventArgs args({110, 0}, {0, 0});
    quad->points[1]->onDragStart(args);
    EXPECT_EQ(quad->getCorners()[1], glm::vec3(110, 0, 0));
}

TEST(UiElementTest, DisplayDragTruncatesTowardsZero) {
    auto display = std::make_shared<MpDisplay>(100, 50, 640, 480, "d");
    UiDisplay element("d", display);
    EventCount changed(element.changed);
    UiEventArgs args({0, 0}, {0, 0});
    element.onDragStart(args);
    // The drag start records the display's integer position.
    EXPECT_EQ(element.start, glm::vec2(100, 50));
    args.delta = {3, 3};
    element.onDrag(args);
    args.delta = {10.7f, -3.2f};
    element.onDrag(args);
    // Deltas are measured from the start, so only the last one counts: 100 + 10.7 = 110.7 becomes
    // 110, and 50 - 3.2 = 46.8 becomes 46. Each drag event fires changed, and the drag end fires
    // none.
    EXPECT_EQ(display->x, 110);
    EXPECT_EQ(display->y, 46);
    EXPECT_EQ(changed.n, 2);
    element.onDragEnd(args);

    display->x = 0;
    display->y = 0;
    // From zero, -0.5 truncates to 0, not -1, and 1.9 to 1. Display corners come in the order
    // top-left, bottom-left, top-right, bottom-right.
    element.moveBy(-0.5f, 1.9f);
    EXPECT_EQ(display->x, 0);
    EXPECT_EQ(display->y, 1);
    EXPECT_EQ(changed.n, 3);
    const std::vector<glm::vec3> corners = element.getCorners();
    EXPECT_EQ(corners, (std::vector<glm::vec3>{{0, 1, 0}, {0, 481, 0}, {640, 1, 0}, {640, 481, 0}}));
}

TEST(UiElementTest, IntegerCoordinatesStopAtTheEndsOfTheRange) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {-0.7, 0},     {12.9, 12},   {2147483646.5, kMax - 1},  {2147483647.0, kMax},  {2147483648.0, kMax},
        {1e30, kMax},  {kInf, kMax}, {-2147483647.9, kMin + 1}, {-2147483648.0, kMin}, {-2147483649.0, kMin},
        {-kInf, kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(intCoord(c.value), c.expected) << c.value;
    EXPECT_EQ(intCoord(std::nan(""), 42), 42);

    // A display dragged or moved past the range stays at its end; NaN leaves
    // it where it was.
    constexpr float kFloatInf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        int32_t from;
        float delta;
        int32_t expected;
    } moves[] = {
        {"right past the end", kMax - 10, 1e10f, kMax},
        {"left past the end", kMin + 10, -1e10f, kMin},
        {"to infinity", 0, kFloatInf, kMax},
        {"to minus infinity", 0, -kFloatInf, kMin},
        {"NaN", 123, std::nanf(""), 123},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        auto display = std::make_shared<MpDisplay>(m.from, m.from, 640, 480, "d");
        UiDisplay element("d", display);
        UiEventArgs args({0, 0}, {0, 0});
        element.onDragStart(args);
        args.delta = {m.delta, m.delta};
        element.onDrag(args);
        EXPECT_EQ(display->x, m.expected);
        EXPECT_EQ(display->y, m.expected);
        display->x = display->y = m.from;
        element.moveBy(m.delta, m.delta);
        EXPECT_EQ(display->x, m.expected);
        EXPECT_EQ(display->y, m.expected);
    }
}

// The canvas is on layer 1, so the display on layer 1 can be hit. A window drag of (10.7, -3.2)
// ends at the same 110 and 46 as the direct drag above.
TEST(UiElementTest, DisplayDraggedThroughTheCanvas) {
    LogCapture log;
    UiPanel canvas("outputPanel");
    canvas.width = canvas.height = 1000;
    canvas.layer = 1;
    auto display = std::make_shared<MpDisplay>(100, 50, 640, 480, "d");
    canvas.addElement<UiDisplay>("d", display)->layer = 1;
    mousePress(150, 80);
    mouseDrag(160.7f, 76.8f);
    mouseRelease(160.7f, 76.8f);
    EXPECT_EQ(display->x, 110);
    EXPECT_EQ(display->y, 46);
}

// A shape from a hand-edited file whose meshes do not fit its type: drawn as
// an outline only, picked by its body but never edited.
TEST(UiElementTest, ShapeWhoseMeshesDoNotFitCannotBeDragged) {
    MpShape shape;
    shape.type = "triangle";
    shape.setInput(std::make_shared<MpRect>());
    auto output = std::make_shared<MpQuad>();
    shape.setOutput(output);
    // A triangle shape with a rectangle input and a quad output does not fit its type.
    ASSERT_FALSE(shape.meshesFitType());

    auto quad = unitSquare();
    quad->mesh = output.get();
    // The element's mesh belongs to that shape, so the element is not editable. Its handles are
    // not offered and its edits are ignored, but its body can still be hit.
    EXPECT_FALSE(quad->isEditable());
    EventCount changed(quad->changed);
    EXPECT_EQ(quad->hit({0, 0}, 1, 0), nullptr);        // no handle
    EXPECT_EQ(quad->hit({50, 50}, 1, -1), quad.get());  // but the body
    UiEventArgs args({50, 50}, {30, 30});
    quad->onDragStart(args);
    quad->onDrag(args);
    quad->onDragEnd(args);
    quad->moveBy(5, 5);
    EXPECT_EQ(quad->points[0]->position, glm::vec2(0, 0));
    EXPECT_EQ(changed.n, 0);

    // Drawn textured without a shape behind its mesh, or without a pool:
    // outline only (no window here, so the drawing calls do nothing).
    MpQuad detached;
    MpMapping mapping;
    MpMediaPool pool(&mapping);
    quad->textured = true;
    quad->mesh = &detached;
    quad->pool = &pool;
    quad->draw(1);
    quad->mesh = output.get();
    quad->pool = nullptr;
    // Each call takes the outline path, once for a mesh with no shape behind it and once for a
    // missing pool.
    quad->draw(1);

    // A quad element shown on a triangle mesh.
    MpTriangle triangle;
    quad->mesh = &triangle;
    EXPECT_FALSE(quad->isEditable());
    shape.type = "quad";
    quad->mesh = output.get();
    // With the shape's type set to quad, its meshes fit and the element is editable again.
    EXPECT_TRUE(quad->isEditable());
}

TEST(UiElementTest, SourcePreviewOffersThePictureCornersOfItsShape) {
    MpMapping mapping;
    MpMediaPool pool(&mapping);
    UiSourcePreview preview("source-preview", &pool);
    // Without a shape, the preview offers a single corner at the origin.
    EXPECT_EQ(preview.getCorners(), (std::vector<glm::vec3>{{0, 0, 0}}));
    MpShape shape;  // no source: a picture of size 0, and nothing drawn
    preview.shape = &shape;
    EXPECT_EQ(preview.getCorners().size(), 4u);
    for (const glm::vec3& c : preview.getCorners()) EXPECT_EQ(c, glm::vec3(0, 0, 0));
    preview.draw(1);
    // Even with a shape, a zero-sized picture gives no hit in any pass.
    EXPECT_EQ(preview.hit({0, 0}, 1, -1), nullptr);
}

}  // namespace
