// ofGLProgrammableRenderer: draws for one window, on OpenGL 3.2 core.
//
// Provides:
//   ofFillFlag (OF_OUTLINE, OF_FILLED), ofBlendMode (OF_BLENDMODE_DISABLED,
//     OF_BLENDMODE_ALPHA)
//   ofGLProgrammableRenderer: the window's matrix stack and style (colour,
//     fill, line width, blending, circle resolution, background), drawing of
//     meshes, rectangles, circles, lines and textures, and the bookkeeping of
//     bound textures, shaders and framebuffers
//   ofGetCurrentRenderer(): the renderer of the current window, or null
// Leaves out: the fixed-function renderer, 3D (cameras, lights, materials,
//   depth test), styles stacks (ofPushStyle), bitmap strings, paths and
//   polylines, blend modes other than alpha, rectangle modes and anchors.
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
// Style calls (blending, line width) set the context's state and keep it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "ofGLUtils.h"
#include "ofMatrixStack.h"
#include "ofMesh.h"

class ofTexture;
class ofShader;
class ofFbo;

enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };
enum ofBlendMode { OF_BLENDMODE_DISABLED = 0, OF_BLENDMODE_ALPHA = 1 };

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
    void pushMatrix() { matrices_.pushMatrix(); }
    void popMatrix();
    void multMatrix(const glm::mat4& m) { matrices_.multMatrix(m); }
    void translate(float x, float y, float z = 0) { matrices_.translate(x, y, z); }
    void scale(float x, float y, float z = 1) { matrices_.scale(x, y, z); }
    void loadIdentityMatrix() { matrices_.loadIdentityMatrix(); }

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
    void drawCircle(float x, float y, float z, float radius);
    void drawLine(float x1, float y1, float z1, float x2, float y2, float z2);
    void draw(const ofTexture& texture, float x, float y, float z, float w, float h);

    // Bookkeeping for ofTexture, ofShader and ofFbo; use those classes.
    void bind(const ofTexture& texture, int location);
    void unbind(const ofTexture& texture, int location);
    bool isTextureBound() const { return !textureBinds_.empty(); }
    void bind(const ofShader& shader);
    void unbind(const ofShader& shader);
    const ofShader* getCurrentShader() const { return shaders_.empty() ? nullptr : shaders_.back().shader; }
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

    bool ensureObjects();
    void drawArrays(GLenum primitive, const glm::vec3* vertices, size_t count, const glm::vec2* texCoords,
                    const ofFloatColor* colors, const glm::vec3* normals, const ofIndexType* indices,
                    size_t indexCount, GLenum polygonMode);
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
};

std::shared_ptr<ofGLProgrammableRenderer> ofGetCurrentRenderer();
