#include "ofShader.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "glContext.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"
#include "ofTexture.h"
#include "ofUtils.h"

namespace {

const char* stageName(GLenum type) {
    switch (type) {
        case GL_VERTEX_SHADER: return "vertex";
        case GL_FRAGMENT_SHADER: return "fragment";
        case GL_GEOMETRY_SHADER: return "geometry";
        default: return "unknown";
    }
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string log(static_cast<size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(log.find_last_not_of(std::string("\n\0", 2)) + 1);
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string log(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(log.find_last_not_of(std::string("\n\0", 2)) + 1);
    return log;
}

}  // namespace

ofShader::~ofShader() { unload(); }

ofShader::ofShader(ofShader&& other) noexcept { *this = std::move(other); }

ofShader& ofShader::operator=(ofShader&& other) noexcept {
    if (this != &other) {
        unload();
        program_ = std::exchange(other.program_, 0);
        loaded_ = std::exchange(other.loaded_, false);
        name_ = std::move(other.name_);
        stages_ = std::move(other.stages_);
        group_ = other.group_;
        uniforms_ = std::move(other.uniforms_);
        textureBinds_ = std::move(other.textureBinds_);
        other.stages_.clear();
        other.uniforms_.clear();
        other.textureBinds_.clear();
    }
    return *this;
}

bool ofShader::load(const std::string& shaderName) { return load(shaderName + ".vert", shaderName + ".frag"); }

bool ofShader::load(const std::string& vertName, const std::string& fragName, const std::string& geomName) {
    unload();
    bool ok = setupShaderFromFile(GL_VERTEX_SHADER, vertName) && setupShaderFromFile(GL_FRAGMENT_SHADER, fragName) &&
              (geomName.empty() || setupShaderFromFile(GL_GEOMETRY_SHADER, geomName));
    if (ok) {
        bindDefaults();
        name_ = vertName;
        ok = linkProgram();
    }
    if (!ok) unload();
    return ok;
}

bool ofShader::setupShaderFromFile(GLenum type, const std::string& path) {
    const std::string resolved = ofToDataPath(path, true);
    std::ifstream in(resolved, std::ios::binary);
    std::ostringstream source;
    if (in) source << in.rdbuf();
    if (!in || in.bad()) {
        ofLogError("ofShader") << "cannot read the " << stageName(type) << " shader file \"" << resolved << "\"";
        return false;
    }
    return setupShaderFromSource(type, source.str(), path);
}

bool ofShader::setupShaderFromSource(GLenum type, const std::string& source, const std::string& name) {
    if (!ofgl::requireContext("ofShader")) return false;
    const std::string label = name.empty() ? std::string("shader from source") : name;
    if (program_ == 0) {
        program_ = glCreateProgram();
        group_ = ofgl::currentGroup();
        if (name_.empty()) name_ = label;
    }
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    const std::string log = shaderLog(shader);
    if (status != GL_TRUE) {
        ofLogError("ofShader") << label << ": the " << stageName(type) << " shader does not compile:\n" << log;
        glDeleteShader(shader);
        return false;
    }
    if (!log.empty()) ofLogVerbose("ofShader") << label << ": " << stageName(type) << " shader compiler says:\n" << log;
    glAttachShader(program_, shader);
    stages_.push_back(shader);
    return true;
}

void ofShader::bindDefaults() {
    bindAttribute(POSITION_ATTRIBUTE, "position");
    bindAttribute(COLOR_ATTRIBUTE, "color");
    bindAttribute(NORMAL_ATTRIBUTE, "normal");
    bindAttribute(TEXCOORD_ATTRIBUTE, "texcoord");
}

void ofShader::bindAttribute(GLuint location, const std::string& name) {
    if (program_) glBindAttribLocation(program_, location, name.c_str());
}

bool ofShader::linkProgram() {
    if (program_ == 0 || stages_.empty()) {
        ofLogError("ofShader") << (name_.empty() ? std::string("shader") : name_)
                               << ": nothing to link (no stage compiled)";
        return false;
    }
    glLinkProgram(program_);
    GLint status = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    const std::string log = programLog(program_);
    for (GLuint stage : stages_) {
        glDetachShader(program_, stage);
        glDeleteShader(stage);
    }
    stages_.clear();
    if (status != GL_TRUE) {
        ofLogError("ofShader") << name_ << ": the program does not link:\n" << log;
        return false;
    }
    if (!log.empty()) ofLogVerbose("ofShader") << name_ << ": linker says:\n" << log;
    uniforms_.clear();
    loaded_ = true;
    return true;
}

void ofShader::unload() {
    if (program_) {
        GLuint program = program_;
        std::vector<GLuint> stages = stages_;
        ofgl::releaseInGroup(group_, [program, stages] {
            for (GLuint s : stages) glDeleteShader(s);
            glDeleteProgram(program);
        });
    }
    program_ = 0;
    loaded_ = false;
    stages_.clear();
    uniforms_.clear();
    name_.clear();
}

GLint ofShader::getUniformLocation(const std::string& name) const {
    if (!loaded_) return -1;
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint location = glGetUniformLocation(program_, name.c_str());
    uniforms_.emplace(name, location);
    return location;
}

GLint ofShader::getAttributeLocation(const std::string& name) const {
    return loaded_ ? glGetAttribLocation(program_, name.c_str()) : -1;
}

void ofShader::begin() const {
    if (auto* r = ofgl::requireRenderer("ofShader::begin")) r->bind(*this);
}

void ofShader::end() const {
    // Textures first: they were bound after begin.
    for (auto it = textureBinds_.rbegin(); it != textureBinds_.rend(); ++it) {
        GLint active = GL_TEXTURE0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(it->unit);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(it->previous));
        glActiveTexture(static_cast<GLenum>(active));
    }
    textureBinds_.clear();
    if (auto* r = ofgl::requireRenderer("ofShader::end")) r->unbind(*this);
}

void ofShader::setUniform1i(const std::string& name, int v) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0) glUniform1i(l, v);
}

void ofShader::setUniform1f(const std::string& name, float v) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0) glUniform1f(l, v);
}

void ofShader::setUniform2f(const std::string& name, float v1, float v2) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0) glUniform2f(l, v1, v2);
}

void ofShader::setUniform3f(const std::string& name, float v1, float v2, float v3) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0) glUniform3f(l, v1, v2, v3);
}

void ofShader::setUniform4f(const std::string& name, float v1, float v2, float v3, float v4) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0) glUniform4f(l, v1, v2, v3, v4);
}

void ofShader::setUniform2fv(const std::string& name, const float* values, int count) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0 && values && count > 0) glUniform2fv(l, count, values);
}

void ofShader::setUniform4fv(const std::string& name, const float* values, int count) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0 && values && count > 0) glUniform4fv(l, count, values);
}

void ofShader::setUniformMatrix4f(const std::string& name, const glm::mat4& m, int count) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0 && count > 0) glUniformMatrix4fv(l, count, GL_FALSE, &m[0][0]);
}

void ofShader::setUniformTexture(const std::string& name, const ofTexture& texture, int textureLocation) const {
    const GLint l = getUniformLocation(name);
    if (l < 0 || !texture.isAllocated() || textureLocation < 0) return;
    const GLenum unit = GL_TEXTURE0 + static_cast<GLenum>(textureLocation);
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(unit);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture.getTextureData().textureID);
    glActiveTexture(static_cast<GLenum>(active));
    textureBinds_.push_back({unit, previous});
    glUniform1i(l, textureLocation);
}
