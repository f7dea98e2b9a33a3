// ofGLProgrammableRenderer: draws for one window, on OpenGL 3.2 core.
//
// Provides:
//   ofFillFlag (OF_OUTLINE, OF_FILLED), ofBlendMode (OF_BLENDMODE_DISABLED,
//     OF_BLENDMODE_ALPHA), ofGradientMode (OF_GRADIENT_LINEAR,
//     OF_GRADIENT_CIRCULAR, OF_GRADIENT_BAR), ofStyle
//   ofGLProgrammableRenderer: the window's matrix stack, views and viewports,
//     style and its stack (colour, fill, line width, blending, circle
//     resolution, background), drawing of meshes, rectangles (plain and
//     rounded), triangles, circles, lines, gradients and textures, and the
//     bookkeeping of bound textures, shaders and framebuffers
//   ofGetCurrentRenderer(): the renderer of the current window, or null
// Leaves out: the fixed-function renderer, 3D (cameras, lights, materials,
//   depth test), bitmap strings, paths and polylines as objects, blend modes
//   other than alpha, rectangle modes and anchors, line smoothing.
//
// Lines: a width of 1 or less draws GL lines (one pixel wide). A wider line,
// and the outline of a shape drawn with ofNoFill, is made of triangles
// spanning the width in pixels of the surface whatever the matrices (a core
// profile draws no wide GL lines): a line of width 2 covers 2 pixel rows.
// Open lines end flat at their end points; outlines join their corners with
// mitres (limited to twice the width at sharp corners). Meshes drawn in a
// line mode stay one pixel wide.
//
// Each window owns one renderer, created with it and made current with it;
// most code uses the free functions of ofGraphics.h, which call the current
// one. The vertex array, the vertex buffers and the default shaders (colour,
// and texture times colour; each with vertex colours or the current colour)
// are created in the window's own context on its first draw, since vertex
// arrays are never shared between contexts.
//
// Shaders: every draw uses the shader between ofShader::begin and end if one
// is active, otherwise the default textured shader while a texture is bound
// (ofTexture::bind), otherwise the default colour shader. A draw binds the
// attributes at openFrameworks' locations (position 0, color 1, normal 2,
// texcoord 3) and sets the uniforms modelViewMatrix, projectionMatrix,
// textureMatrix, modelViewProjectionMatrix and globalColor (the current
// colour, 0 to 1) on whichever shader it uses; a mesh without colours is
// drawn in the current colour (a custom shader also gets it as the constant
// color attribute).
//
// GL state: a draw puts back the program, vertex array, array buffer and
// polygon mode it changed. bind/unbind, ofShader::begin/end and
// ofFbo::begin/end change state until their partner call, which restores it.
// Blending sets the context's state and keeps it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "ofColor.h"
#include "ofGLUtils.h"
#include "ofMatrixStack.h"
#include "ofMesh.h"
#include "ofRectangle.h"

class ofTexture;
class ofShader;
class ofFbo;

enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };
enum ofBlendMode { OF_BLENDMODE_DISABLED = 0, OF_BLENDMODE_ALPHA = 1 };
// Circular: the inner colour at the centre, the outer one at the corners.
// Linear: inner at the top, outer at the bottom. Bar: outer at the top and
// bottom, inner along the middle row.
enum ofGradientMode { OF_GRADIENT_LINEAR = 0, OF_GRADIENT_CIRCULAR = 1, OF_GRADIENT_BAR = 2 };

// What ofPushStyle saves and ofPopStyle puts back.
struct ofStyle {
    ofColor color{255, 255, 255, 255};
    bool bFill = true;
    float lineWidth = 1;
    ofBlendMode blendingMode = OF_BLENDMODE_ALPHA;
    int circleResolution = 20;
};

class ofGLProgrammableRenderer {
public:
    ofGLProgrammableRenderer();
    ~ofGLProgrammableRenderer();
    ofGLProgrammableRenderer(const ofGLProgrammableRenderer&) = delete;
    ofGLProgrammableRenderer& operator=(const ofGLProgrammableRenderer&) = delete;

    // Called by the window, with its context current.
    void setup();                             // once: default blending
    void startRender(int width, int height);  // framebuffer 0, viewport, screen, automatic background
    void finishRender();
    void releaseGL();  // deletes this context's objects; before the context goes

    // Matrices: see ofMatrixStack.h.
    ofMatrixStack& getMatrixStack() { return matrices_; }
    const ofMatrixStack& getMatrixStack() const { return matrices_; }
    void setupScreen(int width, int height);  // window set-up: y = 0 at the top
    // These act on the matrix of the current mode (the model view unless
    // matrixMode chose the projection).
    void matrixMode(ofMatrixMode mode) { matrices_.matrixMode(mode); }
    ofMatrixMode getCurrentMatrixMode() const { return matrices_.getCurrentMatrixMode(); }
    void pushMatrix() { matrices_.pushMatrix(); }
    void popMatrix();
    void multMatrix(const glm::mat4& m) { matrices_.multMatrix(m); }
    void translate(float x, float y, float z = 0) { matrices_.translate(x, y, z); }
    void scale(float x, float y, float z = 1) { matrices_.scale(x, y, z); }
    void loadIdentityMatrix() { matrices_.loadIdentityMatrix(); }
    void loadMatrix(const glm::mat4& m) { matrices_.loadMatrix(m); }

    // Views: pushView saves the viewport, the matrix mode and both matrices
    // with their stacks; popView puts them back, the GL viewport included. An
    // unbalanced popView logs an error and changes nothing.
    void pushView() { matrices_.pushView(); }
    void popView();
    // Sets the viewport to a rectangle of the surface being drawn to, given
    // with the origin at its top-left corner (a window's or a framebuffer's);
    // vflip false takes y as GL does, from the surface's row 0. The
    // matrices are left alone.
    void viewport(float x, float y, float width, float height, bool vflip = true);
    void viewport(const ofRectangle& r) { viewport(r.x, r.y, r.width, r.height); }
    // The current viewport, origin at the top left of the surface.
    ofRectangle getCurrentViewport() const;
    int getViewportWidth() const { return matrices_.getViewport().width; }
    int getViewportHeight() const { return matrices_.getViewport().height; }

    // Style. Colours are given 0-255, as in ofSetColor.
    void setColor(float r, float g, float b, float a);
    glm::vec4 getColor() const { return color_; }  // 0-1
    void setFillMode(ofFillFlag fill) { fill_ = fill; }
    ofFillFlag getFillMode() const { return fill_; }
    void setLineWidth(float width);
    float getLineWidth() const { return lineWidth_; }
    void setBlendMode(ofBlendMode mode);
    ofBlendMode getBlendMode() const { return blendMode_; }
    void setCircleResolution(int resolution);
    int getCircleResolution() const { return circleResolution_; }
    // Style stack; popStyle without pushStyle logs an error.
    void pushStyle();
    void popStyle();
    ofStyle getStyle() const;
    void setStyle(const ofStyle& style);
    void setBackgroundAuto(bool automatic) { backgroundAuto_ = automatic; }
    bool getBackgroundAuto() const { return backgroundAuto_; }
    void setBackgroundColor(float r, float g, float b, float a);
    glm::vec4 getBackgroundColor() const { return background_; }  // 0-1
    // Clears the colour of the framebuffer being drawn to (no depth or
    // stencil: nothing here tests them); the clear colour of the context is
    // put back afterwards. A clear to the colour of the frame's automatic
    // clear, before anything was drawn through the renderer, is skipped: it
    // would change no pixel.
    void clear(float r, float g, float b, float a);
    // Sets the background colour and clears to it.
    void background(float r, float g, float b, float a);

    // Drawing, in the current matrices.
    void draw(const ofMesh& mesh, ofPolyRenderMode renderMode);
    void drawRectangle(float x, float y, float z, float w, float h);
    // Corner radius limited to half the shorter side; 0 draws a plain
    // rectangle.
    void drawRectRounded(float x, float y, float z, float w, float h, float radius);
    void drawTriangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3);
    void drawCircle(float x, float y, float z, float radius);
    void drawLine(float x1, float y1, float z1, float x2, float y2, float z2);
    // Fills the viewport, whatever the matrices, and counts as drawing.
    void backgroundGradient(const ofColor& inner, const ofColor& outer, ofGradientMode mode);
    void draw(const ofTexture& texture, float x, float y, float z, float w, float h);

    // Bookkeeping for ofTexture, ofShader and ofFbo; use those classes.
    void bind(const ofTexture& texture, int location);
    void unbind(const ofTexture& texture, int location);
    bool isTextureBound() const { return !textureBinds_.empty(); }
    void bind(const ofShader& shader);
    void unbind(const ofShader& shader);
    const ofShader* getCurrentShader() const { return shaders_.empty() ? nullptr : shaders_.back().shader; }
    // Draw calls given to the driver since the renderer was made (each mesh,
    // rectangle, circle, line... is one or two): what a frame costs a
    // software renderer, which keeps state for each until the frame is drawn.
    size_t getDrawCount() const { return drawCount_; }
    void begin(const ofFbo& fbo, bool setupScreen);
    void end(const ofFbo& fbo);

private:
    struct Program;
    struct TextureBind {
        const ofTexture* texture;
        int unit;
        GLuint previous;
    };
    struct ShaderBind {
        const ofShader* shader;
        GLint previousProgram;
    };
    struct FboBind {
        const ofFbo* fbo;
        GLint previousDraw, previousRead;
        GLint previousViewport[4];
        bool setupScreen;
    };

    struct Style {
        glm::vec4 color;
        ofFillFlag fill;
        float lineWidth;
        ofBlendMode blendMode;
        int circleResolution;
    };

    bool ensureObjects();
    // Fills or outlines a convex polygon given around its edge, as the fill
    // mode says (a fan from its first vertex; the outline follows the line
    // width).
    void drawShape(const glm::vec3* vertices, size_t count, const glm::vec2* texCoords);
    // A line strip of the current line width, as triangles in surface
    // pixels; closed joins the last point to the first.
    void drawWideLines(const glm::vec3* points, size_t count, bool closed);
    void drawArrays(GLenum primitive, const glm::vec3* vertices, size_t count, const glm::vec2* texCoords,
                    const ofFloatColor* colors, const glm::vec3* normals, const ofIndexType* indices,
                    size_t indexCount, GLenum polygonMode);
    // Uploads scratch_ (vertices of `stride` bytes) into vbo_, bound; returns
    // the index of its first vertex there.
    GLint streamVertices(size_t stride);
    void setUniforms(GLuint program, GLint mv, GLint proj, GLint tex, GLint mvp, GLint color, GLint sampler);

    ofMatrixStack matrices_;
    glm::vec4 color_{1, 1, 1, 1};
    glm::vec4 background_{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
    ofFillFlag fill_ = OF_FILLED;
    float lineWidth_ = 1;
    ofBlendMode blendMode_ = OF_BLENDMODE_ALPHA;
    int circleResolution_ = 20;
    bool backgroundAuto_ = true;
    // The colour of this frame's automatic clear while nothing has been
    // drawn since.
    std::optional<glm::vec4> frameClearedTo_;

    std::vector<TextureBind> textureBinds_;
    std::vector<ShaderBind> shaders_;
    std::vector<FboBind> fbos_;

    bool objectsReady_ = false;
    bool objectsFailed_ = false;
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    int vaoLayout_ = -1;  // which attributes vao_ points at; -1: not set up
    // The default shaders by kind: kTextured | kVertexColors.
    static constexpr int kTextured = 2, kVertexColors = 1;
    std::unique_ptr<Program> defaultPrograms_[4];
    std::vector<char> scratch_;  // vertex upload staging
    static constexpr size_t kStreamBytes = 4 << 20;
    size_t streamSize_ = 0, streamAt_ = 0;  // vbo_'s storage and the next free byte
    std::vector<Style> styles_;
    // While set, draws take their vertices as clip coordinates (identity
    // matrices): the wide lines, built in surface pixels.
    bool clipSpace_ = false;
    size_t drawCount_ = 0;
    // Every kDrawsPerFence draws: waits for the fence set that many draws
    // before the last one, then sets a new one (limitDrawsInFlight).
    void limitDrawsInFlight();
    static constexpr size_t kDrawsPerFence = 512;
    std::array<GLsync, 2> fences_{};
    size_t nextFence_ = 0;
};

std::shared_ptr<ofGLProgrammableRenderer> ofGetCurrentRenderer();
