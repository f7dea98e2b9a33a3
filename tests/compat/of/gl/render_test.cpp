// The renderer, read back pixel by pixel: matrices and orientation, meshes and
// textures, framebuffers, and the GL state every draw must leave alone.
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofMesh.h"
#include "ofShader.h"
#include "ofTexture.h"

namespace {

// Opaque colours as windowPixel and pixelAt return them; every probe outside a drawn shape expects
// kBlack.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

using GlRenderTest = BlackWindowTest;

// 2x2 texels, first row first: red, green / blue, white.
ofTexture quadrantTexture() {
    // Four bytes per texel, rows in order: texel (0,0) red, (1,0) green, (0,1) blue, (1,1) white.
    // Nearest filtering keeps each quadrant one solid texel colour, so the probes can compare
    // exactly.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ofTexture t;
    t.allocate(2, 2, GL_RGBA);
    t.setTextureMinMagFilter(GL_NEAREST, GL_NEAREST);
    t.loadData(texels, 2, 2, GL_RGBA);
    return t;
}

TEST_F(GlRenderTest, TransformsPlaceARectangleWithTheOriginTopLeftAndYDown) {
    // A 10x10 square drawn at (20, 30) under each transform; where its
    // top-left corner lands and how big it comes out.
    struct Case {
        const char* name;
        std::function<void()> transform;
        // x and y are the expected top-left pixel after the transform, and size is the expected
        // side length in pixels.
        int x, y, size;
    };
    // Worked case "translate then scale": the scale applies first, so the corner (20, 30) becomes
    // (40, 60). The translation then moves it to (140, 110), and the side becomes 20.
    const Case cases[] = {
        {"identity", [] {}, 20, 30, 10},
        {"translate", [] { ofTranslate(100, 50); }, 120, 80, 10},
        {"scale", [] { ofScale(2, 2); }, 40, 60, 20},
        {"translate then scale", [] { ofTranslate(100, 50), ofScale(2, 2); }, 140, 110, 20},
        {"multMatrix", [] { ofMultMatrix(glm::translate(glm::mat4(1), glm::vec3(7, 9, 0))); }, 27, 39, 10},
        {"push, move, pop",
         [] {
             // The pop must undo the translation, so the square lands where the identity case puts
             // it.
             ofPushMatrix();
             ofTranslate(300, 200);
             ofPopMatrix();
         },
         20, 30, 10},
        {"load identity", [] { ofTranslate(300, 200), ofLoadIdentityMatrix(); }, 20, 30, 10},
    };
    // Each case calls startFrame, so a case's transform and drawing do not carry into the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame(window);
        ofSetColor(255, 0, 0);
        c.transform();
        ofDrawRectangle(20, 30, 10, 10);
        // The two corner probes must be red and the four one-past-the-edge probes black. For
        // "scale", x = 40 and size = 20, so red spans 40..59, with black at 39 and 60.
        const int last = c.size - 1;
        EXPECT_EQ(windowPixel(c.x, c.y), kRed);
        EXPECT_EQ(windowPixel(c.x + last, c.y + last), kRed);
        EXPECT_EQ(windowPixel(c.x - 1, c.y), kBlack);
        EXPECT_EQ(windowPixel(c.x, c.y - 1), kBlack);
        EXPECT_EQ(windowPixel(c.x + c.size, c.y + last), kBlack);
        EXPECT_EQ(windowPixel(c.x + last, c.y + c.size), kBlack);
    }
}

TEST_F(GlRenderTest, PerspectiveMatrixIsDividedPerPixel) {
    // w = 1 + x / 500: a point (x, y) lands at (x, y) / w, as a homography
    // applied through the model-view matrix does.
    glm::mat4 m(1.0f);
    // glm is column-major, so this sets row 3 of column 0. That makes w = x / 500 + 1. For
    // example, (100, 100) gets w = 1.2 and lands at 83.3, and (200, 200) gets w = 1.4 and lands at
    // 142.9.
    m[0][3] = 1.0f / 500;  // column 0, row 3
    ofSetColor(255, 0, 0);
    ofMultMatrix(m);
    ofDrawRectangle(100, 100, 100, 100);
    // (100, 100) -> (83.3, 83.3); (200, 200) -> (142.9, 142.9); (150, 150) -> (115.4, 115.4)
    EXPECT_EQ(windowPixel(115, 115), kRed);
    // Just inside the divided square's top-left corner at 83.3.
    EXPECT_EQ(windowPixel(86, 86), kRed);
    // Just outside that corner.
    EXPECT_EQ(windowPixel(80, 80), kBlack);
    EXPECT_EQ(windowPixel(150, 150), kBlack);  // inside the undivided square, outside the divided one
}

TEST_F(GlRenderTest, TexturedDrawsShowEachTexelUprightAndTinted) {
    ofTexture texture = quadrantTexture();
    // Corners run clockwise from the top-left in y-down coordinates. uv (0, 0) sits at the
    // top-left, so an upright texture shows red at the top-left.
    const std::vector<glm::vec3> corners = {{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}};
    const std::vector<glm::vec2> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Builds a quad mesh from the corners. Without indexing, it adds corners in `order`. With
    // indexing, it adds the four corners once in natural order and passes `order` as the indices.
    auto meshDraw = [&](ofPrimitiveMode mode, std::vector<ofIndexType> order, bool indexed) {
        ofMesh mesh;
        mesh.setMode(mode);
        for (size_t i = 0; i < order.size(); ++i) {
            // For indexed meshes, v runs 0..3 and the loop stops after four vertices. The strip
            // order {0, 1, 3, 2} gives the triangles TL-TR-BL and TR-BL-BR, which cover the
            // square.
            const size_t v = indexed ? i % 4 : order[i];
            if (indexed && i >= 4) break;
            mesh.addVertex(corners[v]);
            mesh.addTexCoord(uv[v]);
        }
        if (indexed) mesh.addIndices(order);
        // Binding the texture around the draw makes the mesh sample it through its texture
        // coordinates.
        texture.bind();
        mesh.draw();
        texture.unbind();
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"ofTexture::draw", [&] { texture.draw(50, 50, 100, 100); }},
        {"triangle fan", [&] { meshDraw(OF_PRIMITIVE_TRIANGLE_FAN, {0, 1, 2, 3}, false); }},
        {"triangle strip", [&] { meshDraw(OF_PRIMITIVE_TRIANGLE_STRIP, {0, 1, 3, 2}, false); }},
        {"indexed triangles", [&] { meshDraw(OF_PRIMITIVE_TRIANGLES, {0, 1, 2, 0, 2, 3}, true); }},
        {"rectangle while bound",
         [&] {
             // A rectangle drawn while the texture is bound must map the whole texture across
             // itself, giving the same quadrants as the mesh cases.
             texture.bind();
             ofDrawRectangle(50, 50, 100, 100);
             texture.unbind();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame(window);
        // A white tint leaves each texel colour unchanged.
        ofSetColor(255);
        c.draw();
        // The draw spans 50..150, so 75 and 125 fall in the centres of the four quadrants.
        EXPECT_EQ(windowPixel(75, 75), kRed);
        EXPECT_EQ(windowPixel(125, 75), kGreen);
        EXPECT_EQ(windowPixel(75, 125), kBlue);
        EXPECT_EQ(windowPixel(125, 125), kWhite);
        // Just right of the drawn square, which ends at 150.
        EXPECT_EQ(windowPixel(160, 75), kBlack);
    }

    startFrame(window);
    // The tint multiplies each texel. Red times magenta stays red, green becomes black, blue stays
    // blue, and white becomes magenta.
    ofSetColor(255, 0, 255);
    texture.draw(50, 50, 100, 100);
    EXPECT_EQ(windowPixel(75, 75), kRed);
    EXPECT_EQ(windowPixel(125, 75), kBlack);
    EXPECT_EQ(windowPixel(75, 125), kBlue);
    EXPECT_EQ(windowPixel(125, 125), (Rgba{255, 0, 255, 255}));

    // After unbind, meshes are plain colour again.
    startFrame(window);
    ofSetColor(0, 255, 0);
    ofDrawRectangle(50, 50, 10, 10);
    EXPECT_EQ(windowPixel(55, 55), kGreen);
}

TEST_F(GlRenderTest, ShapesStyleAndVertexColours) {
    struct Probe {
        int x, y;
        Rgba expected;
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::vector<Probe> probes;
    };
    // Worked probes for the filled circle of radius 40 at (200, 150): (200, 115) is 35 above the
    // centre, so inside. (200, 195) is 45 below, so outside. (168, 118) is about 45.3 away
    // diagonally, so it is outside even though it lies within the bounding box.
    const std::vector<Case> cases = {
        {"outlined rectangle",
         [] {
             ofNoFill();
             // The half-pixel offset puts the one-pixel outline on pixel centres. The edges
             // therefore land in columns 100 and 150 and in row 100, while the interior at (125,
             // 125) stays black.
             ofDrawRectangle(100.5f, 100.5f, 50, 50);
             // Restores filling, so later cases, which expect filled shapes, are not left
             // outlined.
             ofFill();
         },
         {{100, 120, kRed}, {150, 120, kRed}, {125, 100, kRed}, {125, 125, kBlack}}},
        {"filled circle", [] { ofDrawCircle(200, 150, 40); },
         {{200, 150, kRed}, {200, 115, kRed}, {200, 195, kBlack}, {168, 118, kBlack}}},
        {"outlined circle",
         [] {
             // Outlined, the centre stays black and only the ring is red, for example at (240,
             // 150), 40 to the right of the centre.
             ofNoFill();
             ofDrawCircle(200.5f, 150.5f, 40);
             ofFill();
         },
         {{200, 150, kBlack}, {240, 150, kRed}}},
        {"line", [] { ofDrawLine(10, 20.5f, 100, 20.5f); }, {{50, 20, kRed}, {50, 22, kBlack}, {105, 20, kBlack}}},
        {"wide line",
         [] {
             // A 5-pixel line centred on y = 20.5 covers rows 18..22, so row 25 stays black. The
             // plain line above it covers only row 20 and stops before x = 105. Width 1 is
             // restored for later cases.
             ofSetLineWidth(5);
             ofDrawLine(10, 20.5f, 100, 20.5f);
             ofSetLineWidth(1);
         },
         {{50, 18, kRed}, {50, 22, kRed}, {50, 25, kBlack}}},
        {"vertex colours replace the current colour",
         [] {
             // Every vertex is blue while the current colour is red, so blue at the centre shows
             // that vertex colours win.
             ofMesh m;
             m.setMode(OF_PRIMITIVE_TRIANGLE_FAN);
             for (glm::vec3 v : {glm::vec3(10, 10, 0), {30, 10, 0}, {30, 30, 0}, {10, 30, 0}}) {
                 m.addVertex(v);
                 m.addColor(ofFloatColor(0, 0, 1));
             }
             m.draw();
         },
         {{20, 20, kBlue}}},
        {"indices pick the triangles",
         [] {
             ofMesh m;
             m.setMode(OF_PRIMITIVE_TRIANGLES);
             m.addVertices({{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}});
             // Two triangles cover the square 10..30. (25, 15) lies in the first triangle and (15,
             // 25) in the second.
             m.addIndices({0, 1, 2, 0, 2, 3});
             m.draw();
         },
         {{25, 15, kRed}, {15, 25, kRed}, {35, 20, kBlack}}},
        {"as many indices as vertices, not in order",
         [] {
             ofMesh m;
             m.setMode(OF_PRIMITIVE_TRIANGLES);
             m.addVertices({{10, 10, 0}, {30, 10, 0}, {30, 30, 0}});
             // Repeating vertex 1 makes a degenerate triangle. Black at (25, 15), which lies
             // inside the triangle the three vertices would form in order, shows that the indices
             // are used even when their count equals the vertex count.
             m.addIndices({0, 1, 1});
             m.draw();
         },
         {{25, 15, kBlack}}},
        {"wireframe",
         [] {
             ofMesh m;
             m.setMode(OF_PRIMITIVE_TRIANGLES);
             m.addVertices({{10.5f, 10.5f, 0}, {60.5f, 10.5f, 0}, {10.5f, 60.5f, 0}});
             // Only the edges are drawn. (30, 10) lies on the top edge at y = 10.5. (20, 20) is
             // inside the triangle, since x + y = 40 < 70, so it stays black.
             m.drawWireframe();
         },
         {{30, 10, kRed}, {20, 20, kBlack}}},
        {"alpha blending",
         [] {
             // Alpha 128 over black: the colour comes out at 128, and alpha follows the comment
             // below. Once blending is disabled, the second rectangle writes 255 and alpha 128
             // unchanged.
             ofSetColor(255, 0, 0, 128);
             ofDrawRectangle(0, 0, 10, 10);
             ofDisableAlphaBlending();
             ofDrawRectangle(20, 0, 10, 10);
             // Later cases are drawn with blending on again.
             ofEnableAlphaBlending();
         },
         // Alpha blends like the colour: 0.5 * 0.5 + 1 * 0.5 of 255.
         {{5, 5, {128, 0, 0, 191}}, {25, 5, {255, 0, 0, 128}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame(window);
        ofSetColor(255, 0, 0);
        c.draw();
        // The message names the failing probe, because several probes share one case.
        for (const Probe& p : c.probes) EXPECT_EQ(windowPixel(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
    }
}

TEST_F(GlRenderTest, MeshWithAnIndexPastItsVerticesIsSkipped) {
    LogCapture log;
    ofSetColor(255, 0, 0);
    ofMesh m;
    m.setMode(OF_PRIMITIVE_TRIANGLES);
    m.addVertices({{0, 0, 0}, {50, 0, 0}, {0, 50, 0}});
    // Index 7 is past the three vertices. The expected outcome is no drawing at (5, 5), even
    // though the triangle covers it, and exactly one error.
    m.addIndices({0, 1, 7});
    m.draw();
    EXPECT_EQ(windowPixel(5, 5), kBlack);
    EXPECT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
}

// The renderer skips a clear that repeats the frame's automatic one; any
// drawing in between must make it clear again.
TEST_F(GlRenderTest, ABackgroundAfterTheAutomaticClearStillClearsWhatWasDrawn) {
    struct Case {
        const char* name;
        std::function<void()> between;
        Rgba background, expected;
    };
    // Each case fills or leaves the window and then calls ofBackground. In "a rectangle drawn",
    // the rectangle covers the whole 400x300 window in red, so black at (10, 10) proves the clear
    // was not skipped.
    const Case cases[] = {
        {"nothing drawn, same colour", [] {}, kBlack, kBlack},
        {"nothing drawn, another colour", [] {}, kBlue, kBlue},
        {"a rectangle drawn", [] { ofDrawRectangle(0, 0, 400, 300); }, kBlack, kBlack},
        {"a mesh drawn",
         [] {
             ofMesh m;
             m.setMode(OF_PRIMITIVE_TRIANGLES);
             m.addVertices({{0, 0, 0}, {400, 0, 0}, {0, 300, 0}});
             m.draw();
         },
         kBlack, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame(window);
        ofSetColor(255, 0, 0);
        c.between();
        ofBackground(c.background.r, c.background.g, c.background.b);
        EXPECT_EQ(windowPixel(10, 10), c.expected);
    }
    // A framebuffer is not what the automatic clear cleared.
    ofFbo fbo;
    fbo.allocate(20, 20, GL_RGBA);
    fbo.begin();
    // Leaves the framebuffer red from an earlier frame.
    ofClear(255, 0, 0, 255);
    fbo.end();
    startFrame(window);
    fbo.begin();
    ofClear(0, 0, 0, 255);
    // Probed before end, while the framebuffer is still bound. Red here would mean the clear was
    // skipped as a repeat of the window's clear.
    EXPECT_EQ(windowPixel(5, 5), kBlack);
    fbo.end();
}

// The parameter is the sample count passed to allocate.
class GlFboTest : public GlRenderTest, public ::testing::WithParamInterface<int> {};

TEST_P(GlFboTest, BeginEndRestoreTheWindowAndTheTextureIsUpright) {
    const int samples = GetParam();
    ofFbo fbo;
    fbo.allocate(64, 32, GL_RGBA, samples);
    ASSERT_TRUE(fbo.isAllocated());

    ofTranslate(10, 10);  // the caller's matrix: not seen inside, back after end
    fbo.begin();
    ofClear(0, 0, 255, 255);
    ofSetColor(255, 0, 0);
    ofDrawRectangle(0, 0, 8, 4);  // top-left corner of the framebuffer
    fbo.end();

    // bound starts at -1, so a query that writes nothing cannot pass as framebuffer 0.
    GLint viewport[4], bound = -1;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // After end, the viewport is the window's 400x300 again, not the framebuffer's 64x32.
    EXPECT_EQ(viewport[2], 400);
    EXPECT_EQ(viewport[3], 300);

    ofPixels pixels;
    ASSERT_TRUE(fbo.readToPixels(pixels));
    ASSERT_EQ(pixels.getWidth(), 64u);
    ASSERT_EQ(pixels.getHeight(), 32u);
    // (1, 1) and (7, 3) lie inside the 8x4 rectangle. (8, 3) is one pixel to its right. (1, 30)
    // near the bottom is blue, which shows that row 0 of the pixels is the top.
    EXPECT_EQ(pixelAt(pixels, 1, 1), kRed);
    EXPECT_EQ(pixelAt(pixels, 7, 3), kRed);
    EXPECT_EQ(pixelAt(pixels, 8, 3), kBlue);
    EXPECT_EQ(pixelAt(pixels, 1, 30), kBlue);

    // Drawn into the window through the caller's translation, upright.
    ofSetColor(255);
    // The caller's translation of (10, 10) puts the framebuffer's corner at (110, 60), so red
    // covers 110..117 by 60..63. (112, 90) is framebuffer row 30, which is blue.
    fbo.draw(100, 50);
    EXPECT_EQ(windowPixel(112, 62), kRed);
    EXPECT_EQ(windowPixel(112, 90), kBlue);
    EXPECT_EQ(windowPixel(105, 55), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Samples, GlFboTest, ::testing::Values(0, 4));

TEST_P(GlFboTest, ASizeBeyondTheMaximumTextureSizeIsClampedWithAWarning) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    LogCapture log;
    ofFbo fbo;
    fbo.allocate(40, max + 1000, GL_RGBA, GetParam());  // as a long list lays itself out first
    ASSERT_TRUE(fbo.isAllocated());
    EXPECT_EQ(fbo.getWidth(), 40);
    // The height must be cut down to at most the maximum, yet stay larger than the width.
    EXPECT_LE(fbo.getHeight(), max);
    EXPECT_GT(fbo.getHeight(), 40);
    const auto warnings = log.messages(OF_LOG_WARNING, "ofFbo");
    ASSERT_EQ(warnings.size(), 1u);
    // The warning names the requested size, for example "40x" followed by max + 1000.
    EXPECT_NE(warnings[0].find("40x" + std::to_string(max + 1000)), std::string::npos) << warnings[0];
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The buffer works: cleared red, read back red.
    fbo.begin();
    ofClear(255, 0, 0, 255);
    fbo.end();
    ofPixels pixels;
    ASSERT_TRUE(fbo.readToPixels(pixels));
    EXPECT_EQ(pixelAt(pixels, 3, 3), kRed);

    // Clears the log, so only warnings from the second allocation count.
    log.clear();
    // A size within the limit keeps its exact height and gives no warning.
    fbo.allocate(40, 400, GL_RGBA, GetParam());
    EXPECT_EQ(fbo.getHeight(), 400);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING, "ofFbo").empty());
}

TEST_F(GlRenderTest, NestedFramebuffersRestoreTheOuterOne) {
    ofFbo outer, inner;
    outer.allocate(40, 40);
    inner.allocate(10, 10);
    outer.begin();
    ofClear(0, 255, 0, 255);
    inner.begin();
    ofClear(255, 0, 0, 255);
    inner.end();
    GLint bound = 0, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // After the inner end, the outer framebuffer and its 40-wide viewport must be current again,
    // not the window's.
    EXPECT_EQ(static_cast<GLuint>(bound), outer.getId());
    EXPECT_EQ(viewport[2], 40);
    ofSetColor(255);
    // The 10x10 inner buffer covers 30..39 of the outer one, so (35, 35) is red and (25, 25) keeps
    // the outer green.
    inner.draw(30, 30);  // in the outer framebuffer's coordinates
    outer.end();
    ofPixels pixels;
    ASSERT_TRUE(outer.readToPixels(pixels));
    EXPECT_EQ(pixelAt(pixels, 35, 35), kRed);
    EXPECT_EQ(pixelAt(pixels, 25, 25), kGreen);
}

// Everything a draw might touch, as GL reports it.
struct GLState {
    GLint program, vao, arrayBuffer, activeTexture, texture0, texture2, drawFbo, readFbo, polygonMode[2];
    GLint viewport[4];
    GLfloat clearColor[4];
    GLboolean blend;

    // Zero-initialised, so fields that a query leaves unwritten compare equal.
    static GLState capture() {
        GLState s{};
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        // The active unit is read first, because reading the bindings of units 0 and 2 switches
        // units. It is restored at the end so that capturing does not change the state it records.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFbo);
        glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
        s.blend = glIsEnabled(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
        glActiveTexture(GL_TEXTURE2);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture2);
        glActiveTexture(static_cast<GLenum>(s.activeTexture));
        return s;
    }
    // Arrays are compared element by element. The clear colour is compared exactly, because a
    // restored value should match bit for bit.
    bool operator==(const GLState& o) const {
        return program == o.program && vao == o.vao && arrayBuffer == o.arrayBuffer &&
               activeTexture == o.activeTexture && texture0 == o.texture0 && texture2 == o.texture2 &&
               drawFbo == o.drawFbo && readFbo == o.readFbo && polygonMode[0] == o.polygonMode[0] &&
               std::equal(viewport, viewport + 4, o.viewport) && std::equal(clearColor, clearColor + 4, o.clearColor) &&
               blend == o.blend;
    }
};

TEST_F(GlRenderTest, DrawsLeaveTheGLStateAsTheyFoundIt) {
    // Someone else's state: a program, vertex array, buffer, textures on two
    // units, an active unit, a framebuffer, a viewport and a clear colour.
    ofShader other;
    ASSERT_TRUE(other.setupShaderFromSource(GL_VERTEX_SHADER,
                                            "#version 150\nin vec4 position;\nvoid main() { gl_Position = position; }\n"));
    ASSERT_TRUE(other.setupShaderFromSource(GL_FRAGMENT_SHADER,
                                            "#version 150\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
    ASSERT_TRUE(other.linkProgram());
    ofShader mine;
    // Its fragment shader samples `t` at the texture's centre, through the matrix uniform the
    // renderer supplies.
    ASSERT_TRUE(mine.setupShaderFromSource(
        GL_VERTEX_SHADER,
        "#version 150\nuniform mat4 modelViewProjectionMatrix;\nin vec4 position;\n"
        "void main() { gl_Position = modelViewProjectionMatrix * position; }\n"));
    ASSERT_TRUE(mine.setupShaderFromSource(
        GL_FRAGMENT_SHADER, "#version 150\nuniform sampler2D t;\nout vec4 c;\nvoid main() { c = texture(t, vec2(0.5)); }\n"));
    // Called before linking, because attribute bindings in GL take effect at the next link.
    mine.bindDefaults();
    ASSERT_TRUE(mine.linkProgram());

    ofTexture texture = quadrantTexture();
    ofFbo fbo;
    fbo.allocate(16, 16);
    GLuint vao = 0, buffer = 0, textures[2] = {0, 0}, userFbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glGenTextures(2, textures);
    glGenFramebuffers(1, &userFbo);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    // A null data pointer allocates 100x100 storage, so the texture can serve as a complete colour
    // attachment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 100, 100, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, userFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[0], 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Leaves unit 2 active with a foreign texture bound, so any draw that uses unit 0 must switch
    // units and switch back.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glUseProgram(other.getProgram());
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Distinctive viewport and clear colour values, so a draw that resets them to defaults is
    // caught.
    glViewport(3, 4, 50, 60);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    const GLState before = GLState::capture();
    // Every case must also leave the model-view stack at this depth.
    const size_t depth = window->renderer()->getMatrixStack().getModelViewDepth();

    ofMesh mesh;
    mesh.setMode(OF_PRIMITIVE_TRIANGLE_FAN);
    mesh.addVertices({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    mesh.addTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Case {
        const char* name;
        std::function<void()> op;
    };
    const Case cases[] = {
        {"mesh", [&] { mesh.draw(); }},
        {"wireframe mesh", [&] { mesh.drawWireframe(); }},
        {"rectangle", [] { ofDrawRectangle(0, 0, 5, 5); }},
        {"outlined circle", [] { ofNoFill(), ofDrawCircle(5, 5, 3), ofFill(); }},
        {"line", [] { ofDrawLine(0, 0, 5, 5); }},
        {"texture draw", [&] { texture.draw(0, 0); }},
        {"bind, draw, unbind", [&] { texture.bind(), mesh.draw(), texture.unbind(); }},
        {"bind on unit 2", [&] { texture.bind(2), texture.unbind(2); }},
        {"fbo", [&] { fbo.begin(), ofClear(255, 0, 0, 255), mesh.draw(), fbo.end(); }},
        {"fbo draw", [&] { fbo.draw(0, 0); }},
        {"fbo read", [&] {
             ofPixels p;
             fbo.readToPixels(p);
         }},
        {"shader with a texture on unit 2",
         [&] {
             mine.begin();
             // Uses unit 2, the same unit that holds the foreign texture, so that binding must be
             // restored afterwards.
             mine.setUniformTexture("t", texture, 2);
             mesh.draw();
             mine.end();
         }},
        {"clear", [] { ofClear(255, 255, 255, 255); }},
        {"texture upload", [&] {
             const unsigned char px[4] = {1, 2, 3, 4};
             // Uploading changes the texture binding while it works, and that binding must be put
             // back.
             texture.loadData(px, 1, 1, GL_RGBA);
         }},
    };
    // Every case is compared with the single snapshot taken before the loop, so a case that leaves
    // a change behind also fails every case after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.op();
        EXPECT_TRUE(GLState::capture() == before);
        EXPECT_EQ(window->renderer()->getMatrixStack().getModelViewDepth(), depth);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Unbinds the foreign objects before deleting them.
    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &userFbo);
    glDeleteTextures(2, textures);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
}

TEST(GlWithoutWindow, DrawingCallsLogInsteadOfCrashing) {
    ZB_REQUIRE_DISPLAY();
    // Closes every window first, so the calls below run with no current window.
    closeAllWindows();
    LogCapture log;
    ofSetColor(255, 0, 0);
    ofDrawRectangle(0, 0, 10, 10);
    ofTexture t;
    t.allocate(4, 4, GL_RGBA);
    EXPECT_FALSE(t.isAllocated());
    // The test expects three errors across the colour, rectangle and texture calls, and no crash.
    EXPECT_EQ(log.messages(OF_LOG_ERROR).size(), 3u);
}

}  // namespace
