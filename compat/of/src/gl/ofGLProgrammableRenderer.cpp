/*
 * Draws the 2D primitives of the openFrameworks-style API through a core-profile GL. It keeps
 * matrix, style and colour state on the CPU, and every drawing call ends in drawArrays. drawArrays
 * picks a custom or default shader, interleaves the vertices into one streamed buffer and issues
 * the draw. Default shaders and buffers are built lazily on the first draw and dropped by
 * releaseGL. Framebuffer, shader and texture binds are kept on stacks so that each end or unbind
 * restores the previous binding. Each frame runs startRender, then the draws, then finishRender,
 * which unwinds anything left open.
 */
#include "ofGLProgrammableRenderer.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "glContext.h"
#include "ofFbo.h"
#include "ofLog.h"
#include "ofShader.h"
#include "ofTexture.h"

namespace {

// The default shaders, in four kinds: with or without a texture, and with
// the colour of each vertex or the current colour (globalColor) for all. A
// mesh without colours then needs no colour attribute at all.
const char* const vertexBody = R"(
uniform mat4 modelViewProjectionMatrix;
uniform mat4 textureMatrix;
uniform vec4 globalColor;
in vec4 position;
in vec4 color;
in vec2 texcoord;
out vec4 colorVarying;
out vec2 texCoordVarying;
void main() {
#ifdef VERTEX_COLORS
    colorVarying = color;
#else
    colorVarying = globalColor;
#endif
#ifdef TEXTURED
    texCoordVarying = (textureMatrix * vec4(texcoord, 0.0, 1.0)).xy;
#endif
    gl_Position = modelViewProjectionMatrix * position;
}
)";

// The texture sample is multiplied by the vertex or current colour, so a white current colour
// shows the texture unchanged.
const char* const fragmentBody = R"(
uniform sampler2D src_tex_unit0;
in vec4 colorVarying;
in vec2 texCoordVarying;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    fragColor = texture(src_tex_unit0, texCoordVarying) * colorVarying;
#else
    fragColor = colorVarying;
#endif
}
)";

// Built once: the map lookups of the shader's uniform cache take std::string.
const std::string kModelView = "modelViewMatrix";
const std::string kProjection = "projectionMatrix";
const std::string kTextureMatrix = "textureMatrix";
const std::string kModelViewProjection = "modelViewProjectionMatrix";
const std::string kGlobalColor = "globalColor";
const std::string kSampler = "src_tex_unit0";

}  // namespace

struct ofGLProgrammableRenderer::Program {
    ofShader shader;
};

ofGLProgrammableRenderer::ofGLProgrammableRenderer() = default;
ofGLProgrammableRenderer::~ofGLProgrammableRenderer() = default;

// Pushes the stored blend mode into the GL so GL state matches blendMode_. Depth testing is off
// because shapes cover one another in the order they are drawn.
void ofGLProgrammableRenderer::setup() {
    setBlendMode(blendMode_);
    glDisable(GL_DEPTH_TEST);
}

// Binds the window framebuffer (name 0) before sizing the view. The automatic clear records its
// colour so that a later clear to the same colour can be skipped.
void ofGLProgrammableRenderer::startRender(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    setupScreen(width, height);
    if (backgroundAuto_) {
        // clear takes 0-255 values while background_ holds 0-1, so the colour is scaled back up.
        clear(background_.r * 255.f, background_.g * 255.f, background_.b * 255.f, background_.a * 255.f);
        frameClearedTo_ = background_;
    }
}

// Ends the frame, closing anything the frame left open.
void ofGLProgrammableRenderer::finishRender() {
    frameClearedTo_.reset();
    if (!styles_.empty()) {
        ofLogWarning("ofGLProgrammableRenderer") << "frame ended inside " << styles_.size() << " ofPushStyle";
        // Keeping only the first pushed entry and popping it restores the style from before the
        // outermost push.
        styles_.resize(1);
        popStyle();
    }
    // Unbalanced begin/end pairs of the frame would otherwise leak into the next.
    if (!fbos_.empty() || !shaders_.empty() || !textureBinds_.empty()) {
        ofLogWarning("ofGLProgrammableRenderer")
            << "frame ended inside " << fbos_.size() << " ofFbo::begin, " << shaders_.size()
            << " ofShader::begin and " << textureBinds_.size() << " ofTexture::bind without their end/unbind";
        while (!fbos_.empty()) end(*fbos_.back().fbo);
        while (!shaders_.empty()) shaders_.back().shader->end();
        while (!textureBinds_.empty()) unbind(*textureBinds_.back().texture, textureBinds_.back().unit);
    }
}

// Deletes the default programs, buffers and fences and marks the objects unready, so the next draw
// rebuilds them through ensureObjects.
void ofGLProgrammableRenderer::releaseGL() {
    for (auto& program : defaultPrograms_) program.reset();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    vao_ = vbo_ = ebo_ = 0;
    for (GLsync& fence : fences_)
        if (fence) glDeleteSync(std::exchange(fence, nullptr));
    streamSize_ = streamAt_ = 0;
    // -1 matches no layout (layouts are 0 to 7), so the next draw sets every attribute pointer.
    vaoLayout_ = -1;
    objectsReady_ = false;
}

void ofGLProgrammableRenderer::setupScreen(int width, int height) {
    matrices_.setupScreen(width, height, false);
    glViewport(0, 0, width, height);
}

void ofGLProgrammableRenderer::popMatrix() {
    if (!matrices_.popMatrix()) ofLogError("ofGLProgrammableRenderer") << "ofPopMatrix without ofPushMatrix";
}

// After a successful pop the restored view's viewport is applied to the GL, since the stack only
// stores it.
void ofGLProgrammableRenderer::popView() {
    if (!matrices_.popView()) {
        ofLogError("ofGLProgrammableRenderer") << "popView without pushView";
        return;
    }
    const ofMatrixStack::Viewport& v = matrices_.getViewport();
    glViewport(v.x, v.y, v.width, v.height);
}

void ofGLProgrammableRenderer::viewport(float x, float y, float width, float height, bool vflip) {
    matrices_.setViewport(x, y, width, height, vflip);
    const ofMatrixStack::Viewport& v = matrices_.getViewport();
    // glViewport rejects negative sizes, so a negative width or height becomes 0 and nothing is
    // drawn.
    glViewport(v.x, v.y, std::max(0, v.width), std::max(0, v.height));
}

ofRectangle ofGLProgrammableRenderer::getCurrentViewport() const {
    const ofMatrixStack::Viewport v = matrices_.getViewportFromTop();
    return ofRectangle(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.width),
                       static_cast<float>(v.height));
}

// Saves the values popStyle restores: colour, fill, line width, blend mode and circle resolution.
void ofGLProgrammableRenderer::pushStyle() {
    styles_.push_back({color_, fill_, lineWidth_, blendMode_, circleResolution_});
}

void ofGLProgrammableRenderer::popStyle() {
    if (styles_.empty()) {
        ofLogError("ofGLProgrammableRenderer") << "ofPopStyle without ofPushStyle";
        return;
    }
    const Style s = styles_.back();
    styles_.pop_back();
    color_ = s.color;
    fill_ = s.fill;
    lineWidth_ = s.lineWidth;
    circleResolution_ = s.circleResolution;
    // The blend mode is the only style value held in GL state, so it is reapplied only when it
    // differs.
    if (s.blendMode != blendMode_) setBlendMode(s.blendMode);
}

ofStyle ofGLProgrammableRenderer::getStyle() const {
    ofStyle s;
    // Adding 0.5 makes a conversion that drops the fraction round to the nearest value instead.
    // For example, 0.5 * 255 = 127.5 becomes 128.
    const glm::vec4 c = color_ * 255.f + 0.5f;
    s.color = ofColor(c.r, c.g, c.b, c.a);
    s.bFill = fill_ == OF_FILLED;
    s.lineWidth = lineWidth_;
    s.blendingMode = blendMode_;
    s.circleResolution = circleResolution_;
    return s;
}

// The colour arrives in 0-255 and setColor scales it to 0-1.
void ofGLProgrammableRenderer::setStyle(const ofStyle& s) {
    setColor(s.color.r, s.color.g, s.color.b, s.color.a);
    fill_ = s.bFill ? OF_FILLED : OF_OUTLINE;
    lineWidth_ = s.lineWidth;
    setCircleResolution(s.circleResolution);
    setBlendMode(s.blendingMode);
}

void ofGLProgrammableRenderer::setColor(float r, float g, float b, float a) {
    // Stored as 0-1 for the shaders. For example, 255 becomes 1.0 and 128 becomes about 0.502.
    color_ = glm::vec4(r, g, b, a) / 255.f;
}

void ofGLProgrammableRenderer::setLineWidth(float width) {
    // Not glLineWidth: a core profile may refuse widths above 1; wide lines
    // are drawn as triangles instead.
    lineWidth_ = width;
}

// Only OF_BLENDMODE_ALPHA enables blending; every other mode draws with blending off.
void ofGLProgrammableRenderer::setBlendMode(ofBlendMode mode) {
    blendMode_ = mode;
    if (mode == OF_BLENDMODE_ALPHA) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

// Fewer than three points make no polygon, so a resolution of 0, 1 or 2 becomes 3.
void ofGLProgrammableRenderer::setCircleResolution(int resolution) { circleResolution_ = std::max(3, resolution); }

void ofGLProgrammableRenderer::setBackgroundColor(float r, float g, float b, float a) {
    background_ = glm::vec4(r, g, b, a) / 255.f;
}

void ofGLProgrammableRenderer::clear(float r, float g, float b, float a) {
    const glm::vec4 colour = glm::vec4(r, g, b, a) / 255.f;
    // An app that clears first thing in its draw repeats the frame's
    // automatic clear; a second pass over every pixel would change none.
    if (frameClearedTo_ && *frameClearedTo_ == colour && fbos_.empty()) return;
    // The GL clear colour is saved and restored so other GL code keeps its own clear value.
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    // Nothing here tests depth or stencil, so only colour needs clearing.
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

void ofGLProgrammableRenderer::background(float r, float g, float b, float a) {
    setBackgroundColor(r, g, b, a);
    clear(r, g, b, a);
}

// Builds the four default programs and the vertex array and buffers once per renderer. A build
// failure is remembered, and every later draw returns at once.
bool ofGLProgrammableRenderer::ensureObjects() {
    if (objectsReady_) return true;
    if (objectsFailed_) return false;
    for (int kind = 0; kind < 4; ++kind) {
        // kind is a two-bit index. Its bits select the TEXTURED and VERTEX_COLORS defines, and the
        // same index later picks the program in drawArrays.
        const bool textured = kind & kTextured, vertexColors = kind & kVertexColors;
        const std::string name = std::string("default ") + (textured ? "texture" : "colour") + " shader" +
                                 (vertexColors ? " with vertex colours" : "");
        const std::string defines = std::string("#version 150\n") + (textured ? "#define TEXTURED\n" : "") +
                                    (vertexColors ? "#define VERTEX_COLORS\n" : "");
        auto p = std::make_unique<Program>();
        if (p->shader.setupShaderFromSource(GL_VERTEX_SHADER, defines + vertexBody, name) &&
            p->shader.setupShaderFromSource(GL_FRAGMENT_SHADER, defines + fragmentBody, name)) {
            p->shader.bindDefaults();
            if (p->shader.linkProgram()) {
                defaultPrograms_[kind] = std::move(p);
                continue;
            }
        }
        // Logged by ofShader; nothing can be drawn in this context.
        objectsFailed_ = true;
        // All programs are dropped so that a partly built set is never used.
        for (auto& program : defaultPrograms_) program.reset();
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    objectsReady_ = true;
    return true;
}

void ofGLProgrammableRenderer::draw(const ofMesh& mesh, ofPolyRenderMode renderMode) {
    const size_t n = mesh.getNumVertices();
    if (n == 0) return;
    const std::vector<ofIndexType>& indices = mesh.getIndices();
    // Indices 0, 1, 2, ... in order, one per vertex (every mesh the mapping
    // draws), need no index buffer: drawing the arrays makes the same
    // primitives.
    bool inOrder = indices.size() == n;
    for (size_t k = 0; k < indices.size(); ++k) {
        // Any index at or past the vertex count stops the whole mesh before anything is drawn.
        if (indices[k] >= n) {
            ofLogError("ofGLProgrammableRenderer")
                << "mesh not drawn: index " << indices[k] << " but only " << n << " vertices";
            return;
        }
        inOrder = inOrder && indices[k] == k;
    }
    GLenum primitive = ofGetGLPrimitiveMode(mesh.getMode());
    GLenum polygonMode = GL_FILL;
    // Points mode replaces the mesh's primitive, while wireframe keeps it and draws polygon edges
    // only.
    if (renderMode == OF_MESH_POINTS) primitive = GL_POINTS;
    if (renderMode == OF_MESH_WIREFRAME) polygonMode = GL_LINE;
    // A texture coordinate, colour or normal array is used only when it has one entry per vertex;
    // otherwise that attribute is left out.
    const auto* tex = mesh.getNumTexCoords() == n ? mesh.getTexCoords().data() : nullptr;
    const auto* colors = mesh.getNumColors() == n ? mesh.getColors().data() : nullptr;
    const auto* normals = mesh.getNumNormals() == n ? mesh.getNormals().data() : nullptr;
    drawArrays(primitive, mesh.getVertices().data(), n, tex, colors, normals,
               indices.empty() || inOrder ? nullptr : indices.data(), indices.size(), polygonMode);
}

// A filled shape is drawn as a fan from its first vertex, which covers convex outlines such as
// these. An outline is a line loop, or a closed wide strip when wider than 1.
void ofGLProgrammableRenderer::drawShape(const glm::vec3* vertices, size_t count, const glm::vec2* texCoords) {
    if (fill_ == OF_FILLED)
        drawArrays(GL_TRIANGLE_FAN, vertices, count, texCoords, nullptr, nullptr, nullptr, 0, GL_FILL);
    else if (lineWidth_ <= 1)
        drawArrays(GL_LINE_LOOP, vertices, count, nullptr, nullptr, nullptr, nullptr, 0, GL_FILL);
    else
        drawWideLines(vertices, count, true);
}

void ofGLProgrammableRenderer::drawRectangle(float x, float y, float z, float w, float h) {
    const glm::vec3 v[4] = {{x, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x, y + h, z}};
    // Texture coordinates too, so that a rectangle drawn between bind and
    // unbind shows the whole texture.
    const glm::vec2 t[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    drawShape(v, 4, t);
}

// The radius is clamped to half the smaller side. For example, radius 50 on a 60x100 rectangle
// becomes 30, and 0 or less draws a square-cornered rectangle.
void ofGLProgrammableRenderer::drawRectRounded(float x, float y, float z, float w, float h, float radius) {
    const float r = std::min({radius, std::abs(w) / 2, std::abs(h) / 2});
    if (r <= 0) {
        drawRectangle(x, y, z, w, h);
        return;
    }
    const float left = std::min(x, x + w), right = std::max(x, x + w);
    const float top = std::min(y, y + h), bottom = std::max(y, y + h);
    // Clockwise on the screen (y down), one arc per corner.
    const int steps = std::max(4, circleResolution_ / 4);
    const glm::vec2 centres[4] = {{left + r, top + r}, {right - r, top + r}, {right - r, bottom - r}, {left + r, bottom - r}};
    std::vector<glm::vec3> v;
    v.reserve(4 * (static_cast<size_t>(steps) + 1));
    for (int corner = 0; corner < 4; ++corner) {
        // Corner 0 starts at pi, the leftmost point of the top-left arc with y down, and sweeps a
        // quarter turn to its top. Each later corner starts a quarter turn further.
        const float from = glm::pi<float>() * (1.0f + 0.5f * static_cast<float>(corner));
        for (int i = 0; i <= steps; ++i) {
            const float a = from + glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(steps);
            v.emplace_back(centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a), z);
        }
    }
    drawShape(v.data(), v.size(), nullptr);
}

void ofGLProgrammableRenderer::drawTriangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3,
                                            float y3, float z3) {
    const glm::vec3 v[3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
    drawShape(v, 3, nullptr);
}

void ofGLProgrammableRenderer::drawCircle(float x, float y, float z, float radius) {
    const int segments = circleResolution_;
    std::vector<glm::vec3> v;
    v.reserve(static_cast<size_t>(segments));
    // Points on the circle only, with no centre: a fan from the first rim point still fills the
    // convex polygon.
    for (int i = 0; i < segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        v.emplace_back(x + radius * std::cos(a), y + radius * std::sin(a), z);
    }
    drawShape(v.data(), v.size(), nullptr);
}

// Lines of width 1 or less use GL lines; wider ones are built as triangles, since the line width
// stays on the CPU.
void ofGLProgrammableRenderer::drawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    const glm::vec3 v[2] = {{x1, y1, z1}, {x2, y2, z2}};
    if (lineWidth_ <= 1)
        drawArrays(GL_LINES, v, 2, nullptr, nullptr, nullptr, nullptr, 0, GL_FILL);
    else
        drawWideLines(v, 2, false);
}

// Strokes a polyline wider than 1 pixel as one triangle strip. Points are projected to viewport
// pixels, offset sideways by half the width, and then drawn with identity matrices. It draws
// nothing for fewer than two distinct points, an empty viewport or a point behind the eye.
void ofGLProgrammableRenderer::drawWideLines(const glm::vec3* points, size_t count, bool closed) {
    const ofMatrixStack::Viewport& view = matrices_.getViewport();
    if (count < 2 || view.width <= 0 || view.height <= 0) return;
    // Into pixels of the viewport (x right, y towards row 0's opposite end;
    // only lengths and angles matter here), keeping the depth.
    const glm::vec2 half(static_cast<float>(view.width) / 2, static_cast<float>(view.height) / 2);
    const glm::mat4 mvp = matrices_.getModelViewProjectionMatrix();
    std::vector<glm::vec3> px;
    px.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec4 c = mvp * glm::vec4(points[i], 1.0f);
        if (c.w <= 0) return;  // behind the eye: nothing a 2D stroke can show
        const glm::vec3 p(glm::vec2(c.x / c.w, c.y / c.w) * half, c.z / c.w);
        // Consecutive points on the same pixel position are dropped, since they give a zero-length
        // segment whose normal cannot be normalised.
        if (px.empty() || glm::vec2(px.back()) != glm::vec2(p)) px.push_back(p);
    }
    // An outline that repeats its first point at the end would otherwise make a zero-length
    // closing segment.
    if (closed && px.size() > 2 && glm::vec2(px.front()) == glm::vec2(px.back())) px.pop_back();
    const size_t n = px.size();
    if (n < 2) return;
    // Two points cannot enclose anything, so they are stroked as an open segment.
    closed = closed && n > 2;

    const float hw = lineWidth_ / 2;
    auto normal = [&](size_t from, size_t to) {
        const glm::vec2 d = glm::normalize(glm::vec2(px[to]) - glm::vec2(px[from]));
        return glm::vec2(-d.y, d.x);
    };
    // Per point, the offset to either side: the segment's normal at open
    // ends, the mitre where two segments meet.
    std::vector<glm::vec3> strip;
    strip.reserve(2 * n + 2);
    for (size_t i = 0; i < n; ++i) {
        const bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
        // The modulo wraps the neighbours of the first and last points when the line is closed.
        const glm::vec2 nIn = hasPrev ? normal((i + n - 1) % n, i) : glm::vec2(0);
        const glm::vec2 nOut = hasNext ? normal(i, (i + 1) % n) : glm::vec2(0);
        glm::vec2 offset;
        if (!hasPrev) {
            offset = nOut * hw;
        } else if (!hasNext) {
            offset = nIn * hw;
        } else {
            // For a right turn from (0,0)-(10,0) to (10,0)-(10,10), the normals are (0,1) and
            // (-1,0), so m is (-0.707,0.707) and the offset is hw / 0.707. With width 4 that is
            // about 2.83 pixels.
            const glm::vec2 sum = nIn + nOut;
            const float len = glm::length(sum);
            if (len < 1e-4f) {
                offset = nOut * hw;  // the line turns back on itself
            } else {
                const glm::vec2 m = sum / len;
                // Sharp angles make the mitre grow without bound, so its length is capped at twice
                // the line width. The dot product's floor avoids division by zero.
                offset = m * std::min(hw / std::max(glm::dot(m, nOut), 1e-4f), 2 * lineWidth_);
            }
        }
        const glm::vec2 p(px[i]);
        // Dividing by half returns to clip coordinates; the depth is kept unchanged.
        strip.emplace_back((p + offset) / half, px[i].z);
        strip.emplace_back((p - offset) / half, px[i].z);
    }
    // Repeating the first pair closes the strip back onto the first point.
    if (closed) {
        strip.push_back(strip[0]);
        strip.push_back(strip[1]);
    }
    // While clipSpace_ is set, setUniforms sends identity matrices, so these clip-space vertices
    // pass through unchanged.
    clipSpace_ = true;
    drawArrays(GL_TRIANGLE_STRIP, strip.data(), strip.size(), nullptr, nullptr, nullptr, nullptr, 0, GL_FILL);
    clipSpace_ = false;
}

// Fills the whole viewport with a gradient built in clip coordinates, with vertex colours on the
// default shader. The current matrices play no part.
void ofGLProgrammableRenderer::backgroundGradient(const ofColor& inner, const ofColor& outer, ofGradientMode mode) {
    const ofMatrixStack::Viewport& view = matrices_.getViewport();
    if (view.width <= 0 || view.height <= 0) return;
    const ofFloatColor in(inner), out(outer);
    std::vector<glm::vec3> v;
    std::vector<ofFloatColor> c;
    GLenum primitive = GL_TRIANGLE_STRIP;
    // Built in clip coordinates: the viewport is -1 to 1 either way. y = 1
    // is the top row on a window and row 0 in a framebuffer, both the top
    // of the picture.
    const float top = matrices_.isVFlipped() ? 1.0f : -1.0f;
    if (mode == OF_GRADIENT_CIRCULAR) {
        // A fan whose rim passes just outside the corners, so the outer
        // colour reaches them and no corner pixel is left out.
        primitive = GL_TRIANGLE_FAN;
        const int segments = 64;
        const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
        // A 64-sided polygon's edges lie cos(pi/64) inside its corners, so the radius is enlarged
        // to make the edges pass the corners. For example, an 800x600 view gives 500 / 0.9988,
        // about 500.6 pixels.
        const float radius = std::sqrt(w * w + h * h) / 2 / std::cos(glm::pi<float>() / segments);
        v.emplace_back(0, 0, 0);
        c.push_back(in);
        for (int i = 0; i <= segments; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / segments;
            // Dividing by half the width and half the height maps pixels onto the -1 to 1 clip
            // range on each axis.
            v.emplace_back(radius * std::cos(a) / (w / 2), radius * std::sin(a) / (h / 2), 0);
            c.push_back(out);
        }
    } else if (mode == OF_GRADIENT_LINEAR) {
        // Linear: inner colour along the top edge, outer along the bottom.
        v = {{-1, top, 0}, {1, top, 0}, {-1, -top, 0}, {1, -top, 0}};
        c = {in, in, out, out};
    } else {
        // Otherwise a bar: outer colour at the top and bottom edges, inner across the middle.
        v = {{-1, top, 0}, {1, top, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, -top, 0}, {1, -top, 0}};
        c = {out, out, in, in, out, out};
    }
    clipSpace_ = true;
    drawArrays(primitive, v.data(), v.size(), nullptr, c.data(), nullptr, nullptr, 0, GL_FILL);
    clipSpace_ = false;
}

void ofGLProgrammableRenderer::draw(const ofTexture& texture, float x, float y, float z, float w, float h) {
    const ofTextureData& d = texture.getTextureData();
    const glm::vec3 v[4] = {{x, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x, y + h, z}};
    // tex_t and tex_u are used as the far texture coordinates in x and y.
    const glm::vec2 t[4] = {{0, 0}, {d.tex_t, 0}, {d.tex_t, d.tex_u}, {0, d.tex_u}};
    // Binding to unit 0 makes drawArrays choose a textured program and set the sampler to that
    // unit; the unbind restores the unit's previous texture.
    bind(texture, 0);
    drawArrays(GL_TRIANGLE_FAN, v, 4, t, nullptr, nullptr, nullptr, 0, GL_FILL);
    unbind(texture, 0);
}

// A location below 0 means the shader lacks that uniform, and it is skipped. The program argument
// is not used.
void ofGLProgrammableRenderer::setUniforms(GLuint, GLint mv, GLint proj, GLint tex, GLint mvp, GLint color,
                                           GLint sampler) {
    const glm::mat4 identity(1.0f);
    auto matrix = [&](GLint location, const glm::mat4& m) {
        if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, &(clipSpace_ ? identity : m)[0][0]);
    };
    matrix(mv, matrices_.getModelViewMatrix());
    if (proj >= 0) matrix(proj, matrices_.getProjectionMatrix());
    matrix(tex, matrices_.getTextureMatrix());
    if (mvp >= 0) matrix(mvp, matrices_.getModelViewProjectionMatrix());
    if (color >= 0) glUniform4f(color, color_.r, color_.g, color_.b, color_.a);
    if (sampler >= 0 && !textureBinds_.empty()) glUniform1i(sampler, textureBinds_.back().unit);
}

void ofGLProgrammableRenderer::drawArrays(GLenum primitive, const glm::vec3* vertices, size_t count,
                                          const glm::vec2* texCoords, const ofFloatColor* colors,
                                          const glm::vec3* normals, const ofIndexType* indices, size_t indexCount,
                                          GLenum polygonMode) {
    // Every shape ends here. Nothing is drawn for zero vertices or when the default programs could
    // not be built.
    if (count == 0 || !ensureObjects()) return;
    // Once anything is drawn, the frame no longer holds only its cleared colour, so a later clear
    // must not be skipped.
    frameClearedTo_.reset();
    if (++drawCount_ % kDrawsPerFence == 0) limitDrawsInFlight();

    const ofShader* custom = getCurrentShader();
    // A custom shader that is bound but not loaded falls back to the default program for this
    // kind.
    if (custom && !custom->isLoaded()) custom = nullptr;
    const int kind = (isTextureBound() ? kTextured : 0) | (colors ? kVertexColors : 0);
    const ofShader& shader = custom ? *custom : defaultPrograms_[kind]->shader;

    // Program, vertex array and array buffer are saved and restored after the draw, so outside GL
    // code sees its own bindings.
    GLint previousProgram = 0, previousVao = 0, previousBuffer = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);

    if (static_cast<GLuint>(previousProgram) != shader.getProgram()) glUseProgram(shader.getProgram());
    setUniforms(shader.getProgram(), shader.getUniformLocation(kModelView), shader.getUniformLocation(kProjection),
                shader.getUniformLocation(kTextureMatrix), shader.getUniformLocation(kModelViewProjection),
                shader.getUniformLocation(kGlobalColor), shader.getUniformLocation(kSampler));

    // One buffer, interleaved: position, then texture coordinate, colour and
    // normal when given, so that the attribute pointers depend only on which
    // are given. The vertex array is this renderer's alone (never left
    // bound), so they are set again only when that changes.
    const int layout = (texCoords ? 1 : 0) | (colors ? 2 : 0) | (normals ? 4 : 0);
    const size_t texAt = sizeof(glm::vec3);
    const size_t colorAt = texAt + (texCoords ? sizeof(glm::vec2) : 0);
    const size_t normalAt = colorAt + (colors ? 4 * sizeof(float) : 0);
    const size_t stride = normalAt + (normals ? sizeof(glm::vec3) : 0);
    // scratch_ is reused across draws, and streamVertices takes its size as the byte count to
    // upload.
    scratch_.resize(count * stride);
    for (size_t i = 0; i < count; ++i) {
        char* v = scratch_.data() + i * stride;
        std::memcpy(v, &vertices[i], sizeof(glm::vec3));
        if (texCoords) std::memcpy(v + texAt, &texCoords[i], sizeof(glm::vec2));
        if (colors) {
            const float c[4] = {colors[i].r, colors[i].g, colors[i].b, colors[i].a};
            std::memcpy(v + colorAt, c, sizeof c);
        }
        if (normals) std::memcpy(v + normalAt, &normals[i], sizeof(glm::vec3));
    }

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // vbo_ must be bound to GL_ARRAY_BUFFER here, because streamVertices writes into whatever
    // buffer is bound there.
    const GLint first = streamVertices(stride);
    // The pointers are the same for all draws of one layout, because each draw's offset is given
    // as its first vertex rather than in the pointers.
    if (layout != vaoLayout_) {
        const auto s = static_cast<GLsizei>(stride);
        auto attribute = [s](GLuint location, bool given, GLint size, size_t at) {
            if (!given) {
                glDisableVertexAttribArray(location);
                return;
            }
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, s, reinterpret_cast<const void*>(at));
        };
        attribute(ofShader::POSITION_ATTRIBUTE, true, 3, 0);
        attribute(ofShader::TEXCOORD_ATTRIBUTE, texCoords, 2, texAt);
        attribute(ofShader::COLOR_ATTRIBUTE, colors, 4, colorAt);
        attribute(ofShader::NORMAL_ATTRIBUTE, normals, 3, normalAt);
        vaoLayout_ = layout;
    }
    // Constant values for what is not given (context state, not the array's),
    // which a custom shader may read; the default ones take the current
    // colour from globalColor.
    if (!texCoords) glVertexAttrib4f(ofShader::TEXCOORD_ATTRIBUTE, 0, 0, 0, 1);
    if (!colors && custom) glVertexAttrib4f(ofShader::COLOR_ATTRIBUTE, color_.r, color_.g, color_.b, color_.a);

    // Only non-fill modes read and restore the previous polygon mode; fill draws make no
    // polygon-mode calls.
    GLint previousPolygonMode[2] = {GL_FILL, GL_FILL};
    if (polygonMode != GL_FILL) {
        glGetIntegerv(GL_POLYGON_MODE, previousPolygonMode);
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    }
    if (indices) {
        // The indices are uploaded on each draw, and first is passed as the base vertex so they
        // count from this draw's vertices in the shared buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(ofIndexType)), indices,
                     GL_STREAM_DRAW);
        glDrawElementsBaseVertex(primitive, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr, first);
    } else {
        glDrawArrays(primitive, first, static_cast<GLsizei>(count));
    }
    if (polygonMode != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(previousPolygonMode[0]));

    // The renderer's vertex array is never left bound, which is why vaoLayout_ can be trusted
    // between draws.
    glBindVertexArray(static_cast<GLuint>(previousVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    if (static_cast<GLuint>(previousProgram) != shader.getProgram())
        glUseProgram(static_cast<GLuint>(previousProgram));
}

// Bounds how many batches of draws are queued. Each call waits on the oldest fence of the ring,
// then places a new fence in its slot.
void ofGLProgrammableRenderer::limitDrawsInFlight() {
    // A software renderer bins draws on this thread and rasterizes them on
    // others, holding each draw's state and binned triangles until they are
    // drawn: a frame of many thousand large draws got ahead of the
    // rasterizer by gigabytes. Waiting here for the fence of two batches ago
    // keeps at most two batches of draws queued, without draining the queue
    // (a GPU driver has long passed it).
    GLsync& oldest = fences_[nextFence_];
    if (oldest) {
        // The timeout is 10 seconds, in nanoseconds. The flush bit makes sure the fence is
        // submitted before waiting on it.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(10) * 1000 * 1000 * 1000);
        glDeleteSync(oldest);
    }
    oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The slot index wraps, so the fences are reused as a ring.
    nextFence_ = (nextFence_ + 1) % fences_.size();
}

// Uploads scratch_ into vbo_ and returns the index of its first vertex. For that index to be
// exact, the write offset is rounded up to a multiple of stride.
GLint ofGLProgrammableRenderer::streamVertices(size_t stride) {
    // Each draw's vertices go to fresh space of one large buffer, written
    // without waiting for the draws before it, which read other parts; only
    // when the buffer is used up is it given new storage (orphaned). A new
    // buffer per draw costs a driver allocation each time. The space starts
    // at a whole number of vertices, so the attribute pointers stay at 0 and
    // the draw's first vertex says where.
    const size_t bytes = scratch_.size();
    // For example, with streamAt_ at 100 and a stride of 24, at becomes 120, and the draw starts
    // at vertex 5.
    size_t at = (streamAt_ + stride - 1) / stride * stride;
    if (bytes > streamSize_ || at + bytes > streamSize_) {
        // The new storage is at least kStreamBytes and at least twice this upload, so a large draw
        // leaves room for the next. Writing then restarts at 0.
        streamSize_ = std::max({streamSize_, kStreamBytes, 2 * bytes});
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamSize_), nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    // An unsynchronised write is possible because the range has not been used since the buffer
    // last received new storage. Invalidating the range spares the driver from keeping its old
    // contents.
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
        std::memcpy(target, scratch_.data(), bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        // If mapping fails, the same bytes go through glBufferSubData.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), scratch_.data());
    }
    // The next upload starts after this one, so draws still queued keep their vertices.
    streamAt_ = at + bytes;
    return static_cast<GLint>(at / stride);
}

// Records the unit's previous texture so unbind can restore it. A texture that is not allocated,
// or a negative unit, binds nothing and pushes nothing.
void ofGLProgrammableRenderer::bind(const ofTexture& texture, int location) {
    if (!texture.isAllocated() || location < 0) return;
    const GLuint previous =
        ofgl::bindTextureToUnit(GL_TEXTURE0 + static_cast<GLenum>(location), texture.getTextureData().textureID);
    textureBinds_.push_back({&texture, location, previous});
}

void ofGLProgrammableRenderer::unbind(const ofTexture& texture, int location) {
    // The search starts from the newest entry, and both texture and unit must match. Binds may
    // then be undone out of order; base() of the next reverse iterator points at the matched
    // entry.
    for (auto it = textureBinds_.rbegin(); it != textureBinds_.rend(); ++it) {
        if (it->texture != &texture || it->unit != location) continue;
        ofgl::bindTextureToUnit(GL_TEXTURE0 + static_cast<GLenum>(location), it->previous);
        textureBinds_.erase(std::next(it).base());
        return;
    }
    // An unbind without bind: a texture that was not allocated when bound
    // (nothing was bound then) or a stray call; either way nothing to undo.
}

// The bind is recorded even for a shader that is not loaded, so its end still finds a matching
// entry. drawArrays falls back to a default program for such a shader.
void ofGLProgrammableRenderer::bind(const ofShader& shader) {
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    shaders_.push_back({&shader, previous});
    if (shader.isLoaded()) glUseProgram(shader.getProgram());
}

// Restores the program that was current at the matching bind, searching from the newest entry. A
// shader that is not loaded never changed the program, so it only leaves the stack.
void ofGLProgrammableRenderer::unbind(const ofShader& shader) {
    for (auto it = shaders_.rbegin(); it != shaders_.rend(); ++it) {
        if (it->shader != &shader) continue;
        if (shader.isLoaded()) glUseProgram(static_cast<GLuint>(it->previousProgram));
        shaders_.erase(std::next(it).base());
        return;
    }
    ofLogError("ofShader") << "end() without begin()";
}

// Binds the framebuffer for the current context and records the previous bindings and viewport for
// end. With setupScreen it pushes a view and sizes matrices and viewport to the buffer.
void ofGLProgrammableRenderer::begin(const ofFbo& fbo, bool setupScreen) {
    if (!fbo.isAllocated()) {
        ofLogError("ofFbo") << "begin() on a framebuffer that is not allocated";
        return;
    }
    const GLuint id = fbo.getId();
    // getId is 0 when no context is current, and then nothing is bound or recorded.
    if (id == 0) return;
    frameClearedTo_.reset();
    FboBind b{&fbo, 0, 0, {0, 0, 0, 0}, setupScreen};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &b.previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &b.previousRead);
    glGetIntegerv(GL_VIEWPORT, b.previousViewport);
    // GL_FRAMEBUFFER sets both the draw and read bindings, which is why both were saved.
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    if (setupScreen) {
        matrices_.pushView();
        const int w = static_cast<int>(fbo.getWidth());
        const int h = static_cast<int>(fbo.getHeight());
        matrices_.setupScreen(w, h, true);
        glViewport(0, 0, w, h);
    }
    fbos_.push_back(b);
}

// Only the innermost framebuffer can end. The multisampled picture is resolved before the previous
// bindings and viewport return, and the view is popped only if begin pushed one.
void ofGLProgrammableRenderer::end(const ofFbo& fbo) {
    if (fbos_.empty() || fbos_.back().fbo != &fbo) {
        ofLogError("ofFbo") << "end() without begin() of the same framebuffer";
        return;
    }
    const FboBind b = fbos_.back();
    fbos_.pop_back();
    fbo.resolve();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(b.previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(b.previousRead));
    glViewport(b.previousViewport[0], b.previousViewport[1], b.previousViewport[2], b.previousViewport[3]);
    if (b.setupScreen) matrices_.popView();
}
