// What the canvases draw, read back from a window on the test X server.
#include <cmath>
#include <memory>
#include <string>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ShapeFixtures.h"
#include "mapping/MpDisplay.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "ofGraphics.h"
#include "ui/UiPanel.h"
#include "ui/UiShape.h"

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kRing{0, 128, 255, 255}, kFrame{51, 51, 51, 255};
const Rgba kBackground{20, 40, 60, 255};  // the window around the canvas
const Rgba kDisplayFill{40, 40, 0, 255};  // yellow at alpha 40 over black

bool near(const Rgba& a, const Rgba& b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Whether the colour shows within one pixel of (x, y): wide lines and circle
// outlines may fall on either side of a row.
bool shows(int x, int y, const Rgba& colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (near(windowPixel(x + dx, y + dy), colour)) return true;
    return false;
}

class CanvasPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        window = makeWindow(400, 300);
        ASSERT_TRUE(window);
        canvas = std::make_unique<UiPanel>("outputPanel");
        canvas->x = 50;
        canvas->y = 40;
        canvas->width = 300;
        canvas->height = 200;
    }
    void TearDown() override {
        canvas.reset();
        pool.reset();  // its textures go while a context lives
        closeAllWindows();
    }

    // One frame of the window with the canvas drawn in it.
    void drawFrame() {
        window->renderer()->setBackgroundColor(kBackground.r, kBackground.g, kBackground.b, 255);
        startFrame(window);
        ofEventArgs args;
        canvas->draw(args);
    }
    // The window pixel of a canvas point.
    glm::ivec2 win(glm::vec2 c) const {
        return {int(std::floor((c.x - canvas->pan.x) * canvas->zoom + canvas->x)),
                int(std::floor((c.y - canvas->pan.y) * canvas->zoom + canvas->y))};
    }
    Rgba at(glm::vec2 c) const {
        glm::ivec2 p = win(c);
        return windowPixel(p.x, p.y);
    }
    bool showsAt(glm::vec2 c, const Rgba& colour) const {
        glm::ivec2 p = win(c);
        return shows(p.x, p.y, colour);
    }
    UiDisplay* addDisplay(int x, int y, int w, int h) {
        auto* d = canvas->addElement<UiDisplay>("d", std::make_shared<MpDisplay>(x, y, w, h, "d"));
        d->layer = 1;
        return d;
    }

    // A quad shape showing quadrants64.png (red, green / blue, white) from
    // its whole picture on the given corners, with the pool loaded.
    MpShape* addPictureShape(const std::vector<glm::vec2>& corners) {
        sources.add(new MpSourceImage("quadrants", std::string(ZB_TEST_DATA_DIR) + "/quadrants64.png"));
        MpShape* shape = addQuadShape(mapping, sources.sources.back(), {0, 0, 64, 64}, corners);
        pool = std::make_unique<MpMediaPool>(&mapping);
        pool->reload();
        return shape;
    }

    LogCapture log;
    std::shared_ptr<ofAppBaseWindow> window;
    std::unique_ptr<UiPanel> canvas;
    MpSourceList sources;
    MpMapping mapping;
    std::unique_ptr<MpMediaPool> pool;
};

TEST_F(CanvasPixelsTest, FrameAndBlackBackground) {
    drawFrame();
    EXPECT_EQ(windowPixel(200, 140), kBlack);
    EXPECT_TRUE(shows(49, 140, kFrame));  // the outer half of the 2-pixel frame
    EXPECT_TRUE(shows(200, 39, kFrame));
    EXPECT_EQ(windowPixel(20, 20), kBackground);
}

TEST_F(CanvasPixelsTest, HandlesInTheirColoursWithWhiteOutlineOrBlueRings) {
    canvas->pan = {-10, -20};
    UiQuad* quad = canvas->addElement<UiQuad>("q", 20, 20, 200, 20, 200, 140, 20, 140);
    const glm::vec2 corners[4] = {{20, 20}, {200, 20}, {200, 140}, {20, 140}};
    const glm::vec2 outward[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // away from both edges
    const Rgba handles[4] = {kRed, kBlue, kYellow, kGreen};
    for (bool selected : {false, true}) {
        quad->selected = selected;
        drawFrame();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(at(corners[i] + 3.0f * outward[i]), handles[i]) << "handle " << i;
            EXPECT_EQ(at(corners[i] + 5.0f * outward[i]), kBlack) << "handle " << i << " is 6 pixels wide";
        }
        const Rgba line = selected ? kRing : kWhite;
        for (glm::vec2 edge : {glm::vec2(110, 20), glm::vec2(200, 80), glm::vec2(110, 140), glm::vec2(20, 80)})
            EXPECT_TRUE(showsAt(edge, line)) << "edge at " << edge.x << ", " << edge.y << (selected ? " selected" : "");
        EXPECT_EQ(at({110, 80}), kBlack);  // the untextured body is not filled
        // Rings of 12 pixels, outside the quad above and below the handles.
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 ring = corners[i] + glm::vec2(0, i < 2 ? -12.0f : 12.0f);
            EXPECT_EQ(showsAt(ring, kRing), selected) << "ring " << i;
        }
    }
}

TEST_F(CanvasPixelsTest, TriangleHandlesAndOutline) {
    UiTriangle* triangle = canvas->addElement<UiTriangle>("t", 20, 20, 200, 20, 20, 180);
    triangle->selected = true;
    drawFrame();
    EXPECT_EQ(at({17, 17}), kRed);
    EXPECT_EQ(at({203, 17}), kBlue);
    EXPECT_EQ(at({17, 183}), kYellow);
    EXPECT_TRUE(showsAt({110, 100}, kRing));  // the edge p1-p2
    EXPECT_TRUE(showsAt({20, 8}, kRing));     // ring above p0
}

// The handles and the outline go to the driver as one mesh each; the
// picture must be the one that drawing each circle and edge on its own
// gives. Slanted and steep edges, handles overlapping, both shape kinds, at
// a zoom that makes the canvas units fractional pixels.
struct OneByOneShape : UiElement {
    std::vector<glm::vec2> corners;
    bool selected = false;
    OneByOneShape(std::vector<glm::vec2> c, bool s) : UiElement("ref"), corners(std::move(c)), selected(s) {}
    void draw(float zoom) override {
        const ofColor colours[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}};
        ofPushStyle();
        for (size_t i = 0; i < corners.size(); ++i) {
            ofSetColor(colours[i % 4]);
            ofDrawCircle(corners[i].x, corners[i].y, UiPoint::radius(zoom));
        }
        ofSetLineWidth(2.0f);
        selected ? ofSetColor(0, 128, 255, 255) : ofSetColor(255, 255, 255, 255);
        for (size_t i = 0; i < corners.size(); ++i) {
            const glm::vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
            ofDrawLine(a.x, a.y, b.x, b.y);
        }
        if (selected) {
            ofNoFill();
            for (const auto& c : corners) ofDrawCircle(c.x, c.y, static_cast<float>(12.0 / zoom));
        }
        ofPopStyle();
    }
    bool contains(glm::vec2, float) const override { return false; }
};

TEST_F(CanvasPixelsTest, BatchedHandlesAndOutlineDrawLikeOneByOne) {
    canvas->zoom = 0.73f;
    canvas->pan = {-13.3f, -7.9f};
    const std::vector<std::vector<glm::vec2>> shapes = {
        {{20, 30}, {250, 12}, {300, 210}, {40, 160}},  // slanted quad
        {{120, 60}, {128, 61}, {126, 200}, {118, 190}},  // narrow, steep, handles overlapping
        {{200, 40}, {330, 120}, {210, 230}},            // triangle
    };
    auto readAll = [&] {
        std::vector<unsigned char> p(size_t(400) * 300 * 4);
        glReadPixels(0, 0, 400, 300, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    for (bool selected : {false, true}) {
        for (const auto& c : shapes) {
            UiShape* shape = c.size() == 4
                                 ? static_cast<UiShape*>(canvas->addElement<UiQuad>(
                                       "q", c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y))
                                 : canvas->addElement<UiTriangle>("t", c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y);
            shape->selected = selected;
        }
        drawFrame();
        const std::vector<unsigned char> batched = readAll();
        canvas->clear();
        for (const auto& c : shapes) canvas->addElement<OneByOneShape>(c, selected);
        drawFrame();
        const std::vector<unsigned char> oneByOne = readAll();
        canvas->clear();
        size_t differing = 0, lit = 0;
        for (size_t i = 0; i < batched.size(); i += 4) {
            const bool same = std::equal(&batched[i], &batched[i] + 3, &oneByOne[i]);
            differing += !same;
            lit += oneByOne[i] || oneByOne[i + 1] || oneByOne[i + 2];
        }
        EXPECT_GT(lit, 2000u);
        EXPECT_EQ(differing, 0u) << (selected ? "selected" : "not selected");
    }
}

// A software renderer keeps state for every draw call until it has drawn
// the frame: the handles and outlines of all the canvas's shapes go in one
// draw, however many shapes it shows, plus one per selected shape for its
// rings and the overlay up to it.
TEST_F(CanvasPixelsTest, DrawCallsOfAFrameDoNotGrowWithTheShapes) {
    auto drawsOfAFrame = [&] {
        drawFrame();  // the first frame creates the renderer's objects
        const size_t before = window->renderer()->getDrawCount();
        drawFrame();
        return window->renderer()->getDrawCount() - before;
    };
    auto addQuads = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const float x = 10.0f + float(i % 10) * 28, y = 10.0f + float(i / 10) * 40;
            canvas->addElement<UiQuad>("q" + std::to_string(i), x, y, x + 20, y, x + 20, y + 30, x, y + 30);
        }
    };
    addQuads(2);
    const size_t few = drawsOfAFrame();
    canvas->clear();
    addQuads(40);
    EXPECT_EQ(drawsOfAFrame(), few);
    static_cast<UiShape*>(canvas->elements[7].get())->selected = true;
    const size_t oneSelected = drawsOfAFrame();
    EXPECT_GT(oneSelected, few);  // the selected shape's rings
    static_cast<UiShape*>(canvas->elements[30].get())->selected = true;
    EXPECT_EQ(drawsOfAFrame() - oneSelected, oneSelected - few);  // and no more for the others
}

TEST_F(CanvasPixelsTest, DisplayOutlineAndFillWhenSelected) {
    UiDisplay* display = addDisplay(20, 20, 100, 60);
    for (bool selected : {false, true}) {
        display->selected = selected;
        drawFrame();
        EXPECT_TRUE(showsAt({20, 50}, kYellow));
        EXPECT_TRUE(showsAt({120, 50}, kYellow));
        EXPECT_TRUE(showsAt({70, 20}, kYellow));
        EXPECT_TRUE(showsAt({70, 80}, kYellow));
        EXPECT_TRUE(near(at({70, 50}), selected ? kDisplayFill : kBlack, 3)) << at({70, 50});
        EXPECT_EQ(at({150, 50}), kBlack);
    }
}

TEST_F(CanvasPixelsTest, ElementsAreClippedToTheCanvas) {
    addDisplay(250, 20, 200, 60)->selected = true;  // reaches past the right edge at 300
    canvas->addElement<UiQuad>("q", -40, 150, 40, 150, 40, 250, -40, 250);  // past the left and bottom
    drawFrame();
    EXPECT_TRUE(near(windowPixel(345, 90), kDisplayFill, 3)) << windowPixel(345, 90);
    EXPECT_EQ(windowPixel(360, 90), kBackground);
    EXPECT_EQ(windowPixel(380, 90), kBackground);
    EXPECT_TRUE(shows(70, 190, kWhite));           // the quad's top edge inside
    EXPECT_EQ(windowPixel(30, 190), kBackground);  // its top edge left of the canvas
    EXPECT_EQ(windowPixel(90, 260), kBackground);  // its right edge below the canvas
}

// A shape wholly outside the view is not drawn, but what reaches in from
// one just outside is: a handle (6 pixels) from corners 4 pixels left of the
// canvas, a selection ring (12 pixels) from corners 10 pixels below it.
TEST_F(CanvasPixelsTest, ShapesJustOutsideTheViewShowWhatReachesIn) {
    for (float zoom : {1.0f, 2.0f}) {
        canvas->clear();
        canvas->zoom = zoom;
        const float u = 1 / zoom, left = -4 * u, below = 210 * u;
        canvas->addElement<UiQuad>("l", left - 50 * u, 60 * u, left, 60 * u, left, 120 * u, left - 50 * u, 120 * u);
        UiQuad* low = canvas->addElement<UiQuad>("b", 100 * u, below, 160 * u, below, 160 * u, below + 50 * u, 100 * u,
                                                 below + 50 * u);
        low->selected = true;
        drawFrame();
        EXPECT_TRUE(shows(50, 101, kBlue)) << "handle at zoom " << zoom;
        EXPECT_TRUE(shows(150, 238, kRing)) << "ring at zoom " << zoom;
    }
}

TEST_F(CanvasPixelsTest, ZoomScalesAroundThePannedCorner) {
    addDisplay(0, 0, 200, 100)->selected = true;
    canvas->pan = {-50, -50};
    auto filledRun = [&](int row) {
        int count = 0;
        for (int x = 0; x < 400; ++x)
            if (near(windowPixel(x, row), kDisplayFill, 3)) ++count;
        return count;
    };
    canvas->zoom = 0.3f;
    drawFrame();
    const int small = filledRun(win({100, 50}).y);
    EXPECT_TRUE(near(at({100, 50}), kDisplayFill, 3)) << at({100, 50});
    canvas->zoom = 0.6f;
    drawFrame();
    const int large = filledRun(win({100, 50}).y);
    // The fill shows inside the outline, whose inner half is one pixel wide
    // at every zoom.
    EXPECT_GT(small, 50);
    EXPECT_NEAR(large + 2, 2 * (small + 2), 2);
    EXPECT_TRUE(showsAt({0, 50}, kYellow));  // the left edge at 50 + 50 * 0.6 = 80
    EXPECT_EQ(win({0, 50}).x, 80);
}

TEST_F(CanvasPixelsTest, TexturedQuadLandsOnItsCorners) {
    const std::vector<glm::vec2> out = {{40, 30}, {260, 50}, {250, 170}, {30, 160}};
    MpShape* shape = addPictureShape(out);
    canvas->pan = {10, 20};
    auto* element = canvas->addElement<UiQuad>("q", out[0].x, out[0].y, out[1].x, out[1].y, out[2].x, out[2].y,
                                               out[3].x, out[3].y);
    element->mesh = shape->output.get();
    element->pool = pool.get();
    element->textured = true;

    const Rgba quadrants[4] = {kRed, kGreen, kWhite, kBlue};  // at TL, TR, BR, BL
    const glm::vec2 centre = (out[0] + out[1] + out[2] + out[3]) / 4.0f;
    drawFrame();
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p = out[i] + 0.2f * (centre - out[i]);
        EXPECT_TRUE(near(at(p), quadrants[i])) << "corner " << i << ": " << at(p);
        const glm::vec2 beyond = out[i] - 0.1f * (centre - out[i]);
        EXPECT_FALSE(near(at(beyond), quadrants[i])) << "beyond corner " << i << ": " << at(beyond);
    }

    // Without a source, or with meshes that do not fit the shape's type, only
    // the outline is drawn.
    shape->source.reset();
    drawFrame();
    EXPECT_EQ(at(centre + glm::vec2(-20, -20)), kBlack);
    shape->source = sources.sources.back();
    shape->type = "triangle";
    drawFrame();
    EXPECT_EQ(at(centre + glm::vec2(-20, -20)), kBlack);
}

TEST_F(CanvasPixelsTest, SourcePreviewAtTheOriginOfTheInputCanvas) {
    MpShape* shape = addPictureShape({{30, 30}, {830, 30}, {830, 510}, {30, 510}});
    canvas->zoom = 2;
    auto* preview = canvas->addElement<UiSourcePreview>("source-preview", pool.get());
    drawFrame();
    EXPECT_EQ(at({10, 10}), kBlack);  // no shape selected yet
    preview->shape = shape;
    drawFrame();
    EXPECT_TRUE(near(at({10, 10}), kRed));
    EXPECT_TRUE(near(at({54, 54}), kWhite));
    EXPECT_EQ(at({70, 10}), kBlack);
}

}  // namespace
