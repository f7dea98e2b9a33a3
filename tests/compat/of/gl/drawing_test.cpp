// 2D drawing read back pixel by pixel: wide lines and outlines, rounded
// rectangles, triangles, gradients, the style stack, and the views that the
// canvases set up (viewport, projection, popView).
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

// Probes compare whole pixels with ==, so the background must be exactly opaque black and the
// drawing exactly opaque red.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};

class GlDrawingTest : public BlackWindowTest {
protected:
    // How many pixels in a row are red along a column (dx 0) or a row (dy 0)
    // starting at (x, y).
    static int redRun(int x, int y, int dx, int dy, int limit = 60) {
        // Counts red pixels within limit steps, not only consecutive ones, so a probe must start
        // outside the shape and cross just one red band.
        int n = 0;
        for (int k = 0; k < limit; ++k)
            if (windowPixel(x + k * dx, y + k * dy) == kRed) ++n;
        return n;
    }
};

TEST_F(GlDrawingTest, LinesAndOutlinesAreAsManyPixelsWideAsTheLineWidthWhateverTheScale) {
    struct Case {
        float width;
        float scale;
        float offset;  // odd widths centred on a pixel centre, even ones on an edge
    };
    // The line width is in window pixels, so ofScale at 3 or 0.5 must neither widen nor thin a
    // line. Width 2 at offset 0 straddles y 100 and fills rows 99 and 100.
    const Case cases[] = {{1, 1, 0.5f}, {2, 1, 0}, {3, 1, 0.5f}, {4, 1, 0}, {2, 3, 0}, {5, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << " scale " << c.scale);
        const int w = static_cast<int>(c.width);
        // A horizontal and a vertical line in window pixels through (200, 100)
        // and (100, 150), drawn in scaled units.
        startFrame(window);
        ofSetColor(255, 0, 0);
        ofSetLineWidth(c.width);
        ofPushMatrix();
        ofScale(c.scale, c.scale);
        // Dividing by the scale lands every point on the same window pixels after ofScale: at 0.5,
        // x 150 becomes 300 units, which draw at pixel 150.
        const float s = 1 / c.scale;
        ofDrawLine(150 * s, (100 + c.offset) * s, 250 * s, (100 + c.offset) * s);
        ofDrawLine((100 + c.offset) * s, 120 * s, (100 + c.offset) * s, 180 * s);
        ofPopMatrix();
        // Walking down from y 80 for 40 pixels crosses only the horizontal line at y 100. Walking
        // right along row 150 crosses only the vertical line at x 100. Each count is therefore one
        // line's width.
        EXPECT_EQ(redRun(200, 80, 0, 1, 40), w);
        EXPECT_EQ(redRun(80, 150, 1, 0, 40), w);
        EXPECT_EQ(windowPixel(149, 100), kBlack);  // flat ends
        EXPECT_EQ(windowPixel(251, 100), kBlack);

        // An outlined rectangle from (50.5, 200.5) to (150.5, 280.5): every
        // side as wide, the inside and the outside left alone.
        startFrame(window);
        ofSetColor(255, 0, 0);
        ofSetLineWidth(c.width);
        ofNoFill();
        ofDrawRectangle(50 + c.offset, 200 + c.offset, 100, 80);
        ofFill();
        // Each probe starts ten pixels outside a side and walks twenty pixels across it, for
        // example from y 190 over the top at 200.5, so it meets only that side.
        EXPECT_EQ(redRun(100, 190, 0, 1, 20), w);
        EXPECT_EQ(redRun(100, 270, 0, 1, 20), w);
        EXPECT_EQ(redRun(40, 240, 1, 0, 20), w);
        EXPECT_EQ(redRun(140, 240, 1, 0, 20), w);
        EXPECT_EQ(windowPixel(100, 240), kBlack);
        EXPECT_EQ(windowPixel(50, 200), kRed);  // the mitred corner is closed
    }
    // Line width is global drawing state, so it goes back to 1 at the end.
    ofSetLineWidth(1);
}

TEST_F(GlDrawingTest, RoundedRectanglesTrianglesAndCircles) {
    struct Probe {
        int x, y;
        Rgba expected;
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::vector<Probe> probes;
    };
    // With radius 10, the corner pixels (50, 50) and (52, 52) fall outside the arc centred at (60,
    // 60). A radius of 500 on a 20-high rectangle shrinks to 10, so the ends are half circles:
    // (55, 60) is filled and (51, 51) is not. The triangle's (160, 160) lies beyond the edge x + y
    // = 300. The 4-wide circle outline covers about two pixels either side of radius 40.
    const std::vector<Case> cases = {
        {"rounded rectangle",
         [] { ofDrawRectRounded(ofRectangle(50, 50, 100, 50), 10); },
         {{50, 50, kBlack}, {52, 52, kBlack}, {60, 51, kRed}, {51, 60, kRed}, {100, 75, kRed},
          {148, 98, kBlack}, {140, 98, kRed}, {150, 75, kBlack}}},
        {"radius limited to half the shorter side",
         [] { ofDrawRectRounded(50, 50, 100, 20, 500); },
         {{100, 60, kRed}, {51, 51, kBlack}, {55, 60, kRed}, {148, 68, kBlack}}},
        {"radius 0 is a plain rectangle", [] { ofDrawRectRounded(50, 50, 10, 10, 0); }, {{50, 50, kRed}, {59, 59, kRed}}},
        {"rounded outline",
         [] {
             ofNoFill();
             ofSetLineWidth(2);
             ofDrawRectRounded(50, 50, 100, 50, 10);
         },
         {{100, 50, kRed}, {100, 75, kBlack}, {50, 50, kBlack}}},
        {"triangle",
         [] { ofDrawTriangle(100, 100, 200, 100, 100, 200); },
         {{110, 110, kRed}, {190, 101, kRed}, {160, 160, kBlack}, {99, 150, kBlack}}},
        {"outlined triangle",
         [] {
             ofNoFill();
             ofDrawTriangle(100.5f, 100.5f, 200.5f, 100.5f, 100.5f, 200.5f);
         },
         {{150, 100, kRed}, {100, 150, kRed}, {120, 120, kBlack}}},
        {"wide circle outline",
         [] {
             ofNoFill();
             ofSetLineWidth(4);
             ofSetCircleResolution(64);
             ofDrawCircle(200, 150, 40);
         },
         {{200, 150, kBlack}, {200, 111, kRed}, {200, 109, kRed}, {200, 106, kBlack}, {241, 150, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame(window);
        // Pushing the style around each draw keeps one case's ofNoFill, line width or circle
        // resolution from reaching the next.
        ofPushStyle();
        ofSetColor(255, 0, 0);
        c.draw();
        ofPopStyle();
        for (const Probe& p : c.probes) EXPECT_EQ(windowPixel(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
    }
}

// Gradients are interpolated between pixel centres, so the edge rows are
// a little short of the end colours.
void expectNear(Rgba got, Rgba want, const char* where, int tolerance = 2) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

TEST_F(GlDrawingTest, GradientsFillTheViewportInnerToOuterWhateverTheMatrices) {
    const ofColor inner(200, 100, 0), outer(0, 0, 100);
    ofTranslate(1000, 1000);  // must not move the gradient
    ofBackgroundGradient(inner, outer);
    expectNear(windowPixel(200, 150), {200, 100, 0, 255}, "centre");
    for (auto [x, y] : {std::pair{0, 0}, {399, 0}, {0, 299}, {399, 299}}) expectNear(windowPixel(x, y), {0, 0, 100, 255}, "corner");
    // Halfway along the diagonal, red is expected near 100, the mean of the inner 200 and the
    // outer 0, with a wider tolerance than at the ends.
    const Rgba halfway = windowPixel(200 + 100, 150 + 75);  // half the way to a corner
    EXPECT_NEAR(halfway.r, 100, 8);

    startFrame(window);
    ofBackgroundGradient(inner, outer, OF_GRADIENT_LINEAR);
    expectNear(windowPixel(10, 0), {200, 100, 0, 255}, "top");
    expectNear(windowPixel(10, 299), {0, 0, 100, 255}, "bottom");

    startFrame(window);
    ofBackgroundGradient(inner, outer, OF_GRADIENT_BAR);
    expectNear(windowPixel(10, 150), {200, 100, 0, 255}, "middle");
    expectNear(windowPixel(10, 0), {0, 0, 100, 255}, "top");

    // In a framebuffer the top is its first row too.
    ofFbo fbo;
    fbo.allocate(64, 32);
    fbo.begin();
    ofBackgroundGradient(inner, outer, OF_GRADIENT_LINEAR);
    fbo.end();
    ofPixels pixels;
    ASSERT_TRUE(fbo.readToPixels(pixels));
    // Each of the 32 rows covers a larger step of the gradient than a window row does, so the end
    // rows are allowed to be further off.
    expectNear(pixelAt(pixels, 5, 0), {200, 100, 0, 255}, "fbo top", 5);
    expectNear(pixelAt(pixels, 5, 31), {0, 0, 100, 255}, "fbo bottom", 5);
}

TEST_F(GlDrawingTest, PopStyleRestoresColourFillLineWidthBlendingAndResolution) {
    ofSetColor(10, 20, 30, 40);
    ofNoFill();
    ofSetLineWidth(3);
    ofDisableAlphaBlending();
    ofSetCircleResolution(7);
    // Every checked field is set to a distinctive value first, so a later restore cannot be
    // mistaken for a reset.
    const ofStyle saved = ofGetStyle();
    EXPECT_EQ(saved.color, ofColor(10, 20, 30, 40));
    EXPECT_FALSE(saved.bFill);
    EXPECT_EQ(saved.lineWidth, 3);
    EXPECT_EQ(saved.blendingMode, OF_BLENDMODE_DISABLED);
    EXPECT_EQ(saved.circleResolution, 7);

    ofPushStyle();
    // The first pop discards the inner changes, and the second pop discards the colour set between
    // the pops, leaving the saved style.
    ofPushStyle();  // nested
    ofSetColor(255);
    ofFill();
    ofSetLineWidth(1);
    ofEnableAlphaBlending();
    ofSetCircleResolution(50);
    ofPopStyle();
    ofSetColor(1, 2, 3);
    ofPopStyle();
    const ofStyle back = ofGetStyle();
    EXPECT_EQ(back.color, saved.color);
    EXPECT_EQ(back.bFill, saved.bFill);
    EXPECT_EQ(back.lineWidth, saved.lineWidth);
    EXPECT_EQ(back.blendingMode, saved.blendingMode);
    EXPECT_EQ(back.circleResolution, saved.circleResolution);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));  // the GL state follows

    LogCapture log;
    // A pop with nothing pushed logs exactly one error and leaves the style as it was.
    ofPopStyle();
    EXPECT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
    EXPECT_EQ(ofGetStyle().color, saved.color);
    // The test disabled blending, and the restored style keeps it off, so blending is switched
    // back on here.
    ofEnableAlphaBlending();
}

// A canvas's view: pan (px, py) at the top-left corner of a window rectangle,
// zoom window pixels per unit, y down.
void canvasView(const ofRectangle& r, glm::vec2 pan, float zoom) {
    auto renderer = ofGetCurrentRenderer();
    ASSERT_TRUE(renderer);
    // The whole view is pushed, so the caller's single popView restores projection, modelview,
    // matrix mode and viewport, as the test below checks.
    renderer->pushView();
    renderer->matrixMode(OF_MATRIX_PROJECTION);
    // The unit span is the rectangle's size divided by zoom: 200 by 100 pixels at zoom 2 show 100
    // by 50 units starting at the pan.
    renderer->loadMatrix(glm::ortho(pan.x, pan.x + r.width / zoom, pan.y, pan.y + r.height / zoom, -1.0f, 1.0f));
    renderer->matrixMode(OF_MATRIX_MODELVIEW);
    renderer->loadIdentityMatrix();
    renderer->viewport(r.x, r.y, r.width, r.height);
}

TEST_F(GlDrawingTest, ACanvasViewShowsPanAtItsTopLeftClipsToItsRectangleAndPopsBack) {
    const ofRectangle area(100, 50, 200, 100);
    canvasView(area, {30, 40}, 2);
    EXPECT_EQ(ofGetCurrentViewport(), area);
    EXPECT_EQ(ofGetViewportWidth(), 200);
    ofSetColor(40, 40, 40);
    ofDrawRectangle(-1000, -1000, 5000, 5000);  // clipped to the rectangle
    ofSetColor(255, 0, 0);
    ofDrawRectangle(30, 40, 5, 5);  // the pan point: 10 x 10 window pixels
    ofSetLineWidth(2);
    ofDrawLine(30, 80, 130, 80);  // unit y 80 is window y 50 + 40 * 2 = 130
    ofSetLineWidth(1);
    ofGetCurrentRenderer()->popView();

    // The pan point (30, 40) maps to the rectangle's corner (100, 50), and 5 units become 10
    // pixels, so red covers x 100 to 109 and y 50 to 59.
    EXPECT_EQ(windowPixel(100, 50), kRed);
    EXPECT_EQ(windowPixel(109, 59), kRed);
    EXPECT_EQ(windowPixel(110, 60), (Rgba{40, 40, 40, 255}));
    EXPECT_EQ(windowPixel(99, 50), kBlack);   // outside: clipped
    EXPECT_EQ(windowPixel(100, 49), kBlack);
    EXPECT_EQ(windowPixel(300, 100), kBlack);
    EXPECT_EQ(windowPixel(299, 149), (Rgba{40, 40, 40, 255}));
    // The 2-wide line at window row 130 fills rows 129 and 130, so a 20-pixel walk down column 200
    // from row 120 finds exactly two red pixels.
    EXPECT_EQ(redRun(200, 120, 0, 1, 20), 2);
    EXPECT_EQ(windowPixel(200, 129), kRed);

    // Back in the window's own view and viewport.
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // Checks GL's own viewport as well as the renderer's record, so popView must restore both.
    EXPECT_EQ((std::vector<GLint>(vp, vp + 4)), (std::vector<GLint>{0, 0, 400, 300}));
    EXPECT_EQ(ofGetCurrentViewport(), ofRectangle(0, 0, 400, 300));
    ofSetColor(255, 0, 0);
    ofDrawRectangle(5, 5, 2, 2);
    EXPECT_EQ(windowPixel(5, 5), kRed);
    EXPECT_EQ(ofGetCurrentRenderer()->getCurrentMatrixMode(), OF_MATRIX_MODELVIEW);

    LogCapture log;
    // A second popView with no matching push logs exactly one error.
    ofGetCurrentRenderer()->popView();
    EXPECT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
}

TEST_F(GlDrawingTest, ACanvasViewInAFramebufferIsUprightToo) {
    ofFbo fbo;
    fbo.allocate(100, 80);
    fbo.begin();
    ofClear(0, 0, 0, 255);
    // Inside the framebuffer the viewport origin is also counted from its top-left. The 4 by 4
    // square at zoom 1 therefore lands on read-back pixels 20 to 23 and 10 to 13.
    canvasView(ofRectangle(20, 10, 50, 40), {0, 0}, 1);
    EXPECT_EQ(ofGetCurrentViewport(), ofRectangle(20, 10, 50, 40));
    ofSetColor(255, 0, 0);
    ofDrawRectangle(0, 0, 4, 4);
    ofGetCurrentRenderer()->popView();
    fbo.end();
    ofPixels pixels;
    ASSERT_TRUE(fbo.readToPixels(pixels));
    EXPECT_EQ(pixelAt(pixels, 20, 10), kRed);
    EXPECT_EQ(pixelAt(pixels, 23, 13), kRed);
    EXPECT_EQ(pixelAt(pixels, 24, 10), kBlack);
    EXPECT_EQ(pixelAt(pixels, 19, 10), kBlack);
}

TEST_F(GlDrawingTest, MatrixModeChoosesWhichMatrixTheCallsChange) {
    auto r = ofGetCurrentRenderer();
    // Only the matrix chosen by matrixMode changes with push, translate, pop and load, and the
    // other matrix is checked to be unchanged after each step.
    const glm::mat4 projection = ofGetCurrentMatrix(OF_MATRIX_PROJECTION);
    r->matrixMode(OF_MATRIX_PROJECTION);
    r->pushMatrix();
    r->translate(1, 2, 0);
    EXPECT_NE(ofGetCurrentMatrix(OF_MATRIX_PROJECTION), projection);
    EXPECT_EQ(ofGetCurrentMatrix(OF_MATRIX_MODELVIEW), glm::mat4(1.0f));
    r->popMatrix();
    EXPECT_EQ(ofGetCurrentMatrix(OF_MATRIX_PROJECTION), projection);
    r->matrixMode(OF_MATRIX_MODELVIEW);
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(3, 4, 0));
    r->loadMatrix(m);
    EXPECT_EQ(ofGetCurrentMatrix(OF_MATRIX_MODELVIEW), m);
    EXPECT_EQ(ofGetCurrentMatrix(OF_MATRIX_PROJECTION), projection);
}

TEST(GlRendererWithoutWindow, IsEmpty) {
    ZB_REQUIRE_DISPLAY();
    // Once every window is closed no renderer is current, and ofGetCurrentRenderer gives an empty
    // pointer.
    closeAllWindows();
    EXPECT_FALSE(ofGetCurrentRenderer());
}

}  // namespace
