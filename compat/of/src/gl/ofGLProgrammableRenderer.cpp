#include "ofGLProgrammableRenderer.h"

#include <cmath>
#include <cstring>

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

void ofGLProgrammableRenderer::setup() {
    setBlendMode(blendMode_);
    glDisable(GL_DEPTH_TEST);
}

void ofGLProgrammableRenderer::startRender(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    setupScreen(width, height);
    if (backgroundAuto_) {
        clear(background_.r * 255.f, background_.g * 255.f, background_.b * 255.f, background_.a * 255.f);
        frameClearedTo_ = background_;
    }
}

void ofGLProgrammableRenderer::finishRender() {
    frameClearedTo_.reset();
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

void ofGLProgrammableRenderer::releaseGL() {
    for (auto& program : defaultPrograms_) program.reset();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    vao_ = vbo_ = ebo_ = 0;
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

void ofGLProgrammableRenderer::setColor(float r, float g, float b, float a) {
    color_ = glm::vec4(r, g, b, a) / 255.f;
}

void ofGLProgrammableRenderer::setLineWidth(float width) {
    lineWidth_ = width;
    glLineWidth(width);
}

void ofGLProgrammableRenderer::setBlendMode(ofBlendMode mode) {
    blendMode_ = mode;
    if (mode == OF_BLENDMODE_ALPHA) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void ofGLProgrammableRenderer::setCircleResolution(int resolution) { circleResolution_ = std::max(3, resolution); }

void ofGLProgrammableRenderer::setBackgroundColor(float r, float g, float b, float a) {
    background_ = glm::vec4(r, g, b, a) / 255.f;
}

void ofGLProgrammableRenderer::clear(float r, float g, float b, float a) {
    const glm::vec4 colour = glm::vec4(r, g, b, a) / 255.f;
    // An app that clears first thing in its draw repeats the frame's
    // automatic clear; a second pass over every pixel would change none.
    if (frameClearedTo_ && *frameClearedTo_ == colour && fbos_.empty()) return;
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

bool ofGLProgrammableRenderer::ensureObjects() {
    if (objectsReady_) return true;
    if (objectsFailed_) return false;
    for (int kind = 0; kind < 4; ++kind) {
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
        if (indices[k] >= n) {
            ofLogError("ofGLProgrammableRenderer")
                << "mesh not drawn: index " << indices[k] << " but only " << n << " vertices";
            return;
        }
        inOrder = inOrder && indices[k] == k;
    }
    GLenum primitive = ofGetGLPrimitiveMode(mesh.getMode());
    GLenum polygonMode = GL_FILL;
    if (renderMode == OF_MESH_POINTS) primitive = GL_POINTS;
    if (renderMode == OF_MESH_WIREFRAME) polygonMode = GL_LINE;
    const auto* tex = mesh.getNumTexCoords() == n ? mesh.getTexCoords().data() : nullptr;
    const auto* colors = mesh.getNumColors() == n ? mesh.getColors().data() : nullptr;
    const auto* normals = mesh.getNumNormals() == n ? mesh.getNormals().data() : nullptr;
    drawArrays(primitive, mesh.getVertices().data(), n, tex, colors, normals,
               indices.empty() || inOrder ? nullptr : indices.data(), indices.size(), polygonMode);
}

void ofGLProgrammableRenderer::drawRectangle(float x, float y, float z, float w, float h) {
    const glm::vec3 v[4] = {{x, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x, y + h, z}};
    // Texture coordinates too, so that a rectangle drawn between bind and
    // unbind shows the whole texture.
    const glm::vec2 t[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    drawArrays(fill_ == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_LOOP, v, 4, t, nullptr, nullptr, nullptr, 0, GL_FILL);
}

void ofGLProgrammableRenderer::drawCircle(float x, float y, float z, float radius) {
    const int segments = circleResolution_;
    std::vector<glm::vec3> v;
    v.reserve(static_cast<size_t>(segments) + 2);
    if (fill_ == OF_FILLED) v.emplace_back(x, y, z);
    for (int i = 0; i <= segments; ++i) {
        if (fill_ != OF_FILLED && i == segments) break;  // the loop closes itself
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        v.emplace_back(x + radius * std::cos(a), y + radius * std::sin(a), z);
    }
    drawArrays(fill_ == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_LOOP, v.data(), v.size(), nullptr, nullptr, nullptr,
               nullptr, 0, GL_FILL);
}

void ofGLProgrammableRenderer::drawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    const glm::vec3 v[2] = {{x1, y1, z1}, {x2, y2, z2}};
    drawArrays(GL_LINES, v, 2, nullptr, nullptr, nullptr, nullptr, 0, GL_FILL);
}

void ofGLProgrammableRenderer::draw(const ofTexture& texture, float x, float y, float z, float w, float h) {
    const ofTextureData& d = texture.getTextureData();
    const glm::vec3 v[4] = {{x, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x, y + h, z}};
    const glm::vec2 t[4] = {{0, 0}, {d.tex_t, 0}, {d.tex_t, d.tex_u}, {0, d.tex_u}};
    bind(texture, 0);
    drawArrays(GL_TRIANGLE_FAN, v, 4, t, nullptr, nullptr, nullptr, 0, GL_FILL);
    unbind(texture, 0);
}

void ofGLProgrammableRenderer::setUniforms(GLuint, GLint mv, GLint proj, GLint tex, GLint mvp, GLint color,
                                           GLint sampler) {
    if (mv >= 0) glUniformMatrix4fv(mv, 1, GL_FALSE, &matrices_.getModelViewMatrix()[0][0]);
    if (proj >= 0) glUniformMatrix4fv(proj, 1, GL_FALSE, &matrices_.getProjectionMatrix()[0][0]);
    if (tex >= 0) glUniformMatrix4fv(tex, 1, GL_FALSE, &matrices_.getTextureMatrix()[0][0]);
    if (mvp >= 0) {
        const glm::mat4 m = matrices_.getModelViewProjectionMatrix();
        glUniformMatrix4fv(mvp, 1, GL_FALSE, &m[0][0]);
    }
    if (color >= 0) glUniform4f(color, color_.r, color_.g, color_.b, color_.a);
    if (sampler >= 0 && !textureBinds_.empty()) glUniform1i(sampler, textureBinds_.back().unit);
}

void ofGLProgrammableRenderer::drawArrays(GLenum primitive, const glm::vec3* vertices, size_t count,
                                          const glm::vec2* texCoords, const ofFloatColor* colors,
                                          const glm::vec3* normals, const ofIndexType* indices, size_t indexCount,
                                          GLenum polygonMode) {
    if (count == 0 || !ensureObjects()) return;
    frameClearedTo_.reset();

    const ofShader* custom = getCurrentShader();
    if (custom && !custom->isLoaded()) custom = nullptr;
    const int kind = (isTextureBound() ? kTextured : 0) | (colors ? kVertexColors : 0);
    const ofShader& shader = custom ? *custom : defaultPrograms_[kind]->shader;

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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size()), scratch_.data(), GL_STREAM_DRAW);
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

    GLint previousPolygonMode[2] = {GL_FILL, GL_FILL};
    if (polygonMode != GL_FILL) {
        glGetIntegerv(GL_POLYGON_MODE, previousPolygonMode);
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    }
    if (indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(ofIndexType)), indices,
                     GL_STREAM_DRAW);
        glDrawElements(primitive, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawArrays(primitive, 0, static_cast<GLsizei>(count));
    }
    if (polygonMode != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(previousPolygonMode[0]));

    glBindVertexArray(static_cast<GLuint>(previousVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    if (static_cast<GLuint>(previousProgram) != shader.getProgram())
        glUseProgram(static_cast<GLuint>(previousProgram));
}

void ofGLProgrammableRenderer::bind(const ofTexture& texture, int location) {
    if (!texture.isAllocated() || location < 0) return;
    const GLuint previous =
        ofgl::bindTextureToUnit(GL_TEXTURE0 + static_cast<GLenum>(location), texture.getTextureData().textureID);
    textureBinds_.push_back({&texture, location, previous});
}

void ofGLProgrammableRenderer::unbind(const ofTexture& texture, int location) {
    for (auto it = textureBinds_.rbegin(); it != textureBinds_.rend(); ++it) {
        if (it->texture != &texture || it->unit != location) continue;
        ofgl::bindTextureToUnit(GL_TEXTURE0 + static_cast<GLenum>(location), it->previous);
        textureBinds_.erase(std::next(it).base());
        return;
    }
    // An unbind without bind: a texture that was not allocated when bound
    // (nothing was bound then) or a stray call; either way nothing to undo.
}

void ofGLProgrammableRenderer::bind(const ofShader& shader) {
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    shaders_.push_back({&shader, previous});
    if (shader.isLoaded()) glUseProgram(shader.getProgram());
}

void ofGLProgrammableRenderer::unbind(const ofShader& shader) {
    for (auto it = shaders_.rbegin(); it != shaders_.rend(); ++it) {
        if (it->shader != &shader) continue;
        if (shader.isLoaded()) glUseProgram(static_cast<GLuint>(it->previousProgram));
        shaders_.erase(std::next(it).base());
        return;
    }
    ofLogError("ofShader") << "end() without begin()";
}

void ofGLProgrammableRenderer::begin(const ofFbo& fbo, bool setupScreen) {
    if (!fbo.isAllocated()) {
        ofLogError("ofFbo") << "begin() on a framebuffer that is not allocated";
        return;
    }
    const GLuint id = fbo.getId();
    if (id == 0) return;
    frameClearedTo_.reset();
    FboBind b{&fbo, 0, 0, {0, 0, 0, 0}, setupScreen};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &b.previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &b.previousRead);
    glGetIntegerv(GL_VIEWPORT, b.previousViewport);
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
