/*
 * Compiles shader stages into a program under construction and records a recipe text of the stages
 * and attribute bindings. At link, a program already linked from the same recipe in the same group
 * is shared instead of being linked again. The shared Program holds the uniform location cache and
 * each uniform's value at link time, while every ofShader keeps its own set values. begin
 * re-applies those values when another shader last used the program. Textures bound by
 * setUniformTexture are restored by end.
 */
#include "ofShader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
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

// The reported length includes the terminating null, so 1 or less means an empty log. Trailing
// newlines and nulls are trimmed. A log made only of them gives npos + 1 = 0 and becomes empty.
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

// A linked program that may be shared by several ofShader objects, which hold it through
// shared_ptr.
struct ofShader::Program {
    GLuint id = 0;
    // A group of 0 keeps the program out of the registry, so it is never shared.
    ofgl::GroupId group = 0;
    // The recipe text the program was linked from, kept so the destructor can find its registry
    // entry.
    std::string recipe;
    // The shader whose values the program holds; null when it holds a mix.
    const ofShader* user = nullptr;
    // Caches misses (-1) as well, so an unknown name is asked of GL only once.
    std::unordered_map<std::string, GLint> locations;
    // The value at link of every location some shader has set.
    std::vector<Uniform> defaults;

    using Registry = std::map<std::pair<ofgl::GroupId, std::string>, std::weak_ptr<Program>>;
    // Keyed by group and recipe. The weak pointers let a program die once its last shader releases
    // it.
    static Registry& registry() {
        static auto* programs = new Registry;  // outlives every shader, even at exit
        return *programs;
    }

    ~Program() {
        auto& programs = registry();
        auto it = programs.find({group, recipe});
        // Erases only an expired entry, so a live program registered under the same key is left in
        // place.
        if (it != programs.end() && it->second.expired()) programs.erase(it);
        const GLuint program = id;
        // Deletion is handed to releaseInGroup for the program's group. The id is copied because
        // the lambda may outlive this object.
        ofgl::releaseInGroup(group, [program] { glDeleteProgram(program); });
    }

    void keepDefault(Uniform::Kind kind, GLint location, int size, int count) {
        for (const Uniform& d : defaults)
            if (d.location == location) return;
        Uniform d{kind, location, size, count, {}, 0};
        if (kind == Uniform::INT) {
            glGetUniformiv(id, location, &d.integer);
        } else {
            // Array elements have consecutive locations.
            for (int e = 0; e < count; ++e) {
                // Sixteen floats hold the largest kind, a 4x4 matrix. Only size floats of each
                // element are kept.
                GLfloat element[16] = {};
                glGetUniformfv(id, location + e, element);
                d.floats.insert(d.floats.end(), element, element + size);
            }
        }
        defaults.push_back(std::move(d));
    }

    // Sets a value in the program in use.
    static void apply(const Uniform& u) {
        const float* f = u.floats.data();
        switch (u.kind) {
            case Uniform::INT: glUniform1i(u.location, u.integer); break;
            case Uniform::MATRIX4: glUniformMatrix4fv(u.location, u.count, GL_FALSE, f); break;
            case Uniform::FLOAT:
                switch (u.size) {
                    case 1: glUniform1fv(u.location, u.count, f); break;
                    case 2: glUniform2fv(u.location, u.count, f); break;
                    case 3: glUniform3fv(u.location, u.count, f); break;
                    // Size 4, and any other size, goes to the vec4 setter.
                    default: glUniform4fv(u.location, u.count, f); break;
                }
                break;
        }
    }
};

ofShader::~ofShader() { unload(); }

// Members start default-initialized, then move assignment takes over the other shader's state.
ofShader::ofShader(ofShader&& other) noexcept { *this = std::move(other); }

ofShader& ofShader::operator=(ofShader&& other) noexcept {
    if (this != &other) {
        unload();
        building_ = std::exchange(other.building_, 0);
        stages_ = std::exchange(other.stages_, {});
        recipe_ = std::exchange(other.recipe_, {});
        // The group is copied without being reset, unlike the other members.
        group_ = other.group_;
        program_ = std::move(other.program_);
        // The user pointer follows the move, so begin does not needlessly re-apply values.
        if (program_ && program_->user == &other) program_->user = this;
        name_ = std::exchange(other.name_, {});
        values_ = std::exchange(other.values_, {});
        textureBinds_ = std::exchange(other.textureBinds_, {});
    }
    return *this;
}

// Loads name.vert and name.frag.
bool ofShader::load(const std::string& shaderName) { return load(shaderName + ".vert", shaderName + ".frag"); }

bool ofShader::load(const std::string& vertName, const std::string& fragName, const std::string& geomName) {
    // Any earlier build or program is released first. Whatever fails below is released again by
    // the unload at the end.
    unload();
    bool ok = setupShaderFromFile(GL_VERTEX_SHADER, vertName) && setupShaderFromFile(GL_FRAGMENT_SHADER, fragName) &&
              (geomName.empty() || setupShaderFromFile(GL_GEOMETRY_SHADER, geomName));
    if (ok) {
        // Attribute bindings take effect only at link, so they are made after the stages and
        // before linkProgram.
        bindDefaults();
        name_ = vertName;
        ok = linkProgram();
    }
    if (!ok) unload();
    return ok;
}

bool ofShader::setupShaderFromFile(GLenum type, const std::string& path) {
    // The data-relative path is used for reading. The unresolved path becomes the shader's name in
    // messages.
    const std::string resolved = ofToDataPath(path, true);
    std::ifstream in(resolved, std::ios::binary);
    std::ostringstream source;
    if (in) source << in.rdbuf();
    // Fails when the file cannot be opened or the read breaks. An empty file still goes on to
    // compile.
    if (!in || in.bad()) {
        ofLogError("ofShader") << "cannot read the " << stageName(type) << " shader file \"" << resolved << "\"";
        return false;
    }
    return setupShaderFromSource(type, source.str(), path);
}

bool ofShader::setupShaderFromSource(GLenum type, const std::string& source, const std::string& name) {
    if (!ofgl::requireContext("ofShader")) return false;
    const std::string label = name.empty() ? std::string("shader from source") : name;
    // The program under construction is created with the first stage. Its group is taken from the
    // context current at that moment.
    if (building_ == 0) {
        building_ = glCreateProgram();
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
        // A failed stage is deleted right away. Stages already attached stay in place until
        // unload.
        glDeleteShader(shader);
        return false;
    }
    if (!log.empty()) ofLogVerbose("ofShader") << label << ": " << stageName(type) << " shader compiler says:\n" << log;
    glAttachShader(building_, shader);
    stages_.push_back(shader);
    // Each source is prefixed with its type and byte count, so different stage splits of the same
    // text give different recipes.
    recipe_ += "stage " + std::to_string(type) + " " + std::to_string(source.size()) + "\n" + source + "\n";
    return true;
}

void ofShader::bindDefaults() {
    bindAttribute(POSITION_ATTRIBUTE, "position");
    bindAttribute(COLOR_ATTRIBUTE, "color");
    bindAttribute(NORMAL_ATTRIBUTE, "normal");
    bindAttribute(TEXCOORD_ATTRIBUTE, "texcoord");
}

void ofShader::bindAttribute(GLuint location, const std::string& name) {
    // Ignored until a stage has started the build.
    if (!building_) return;
    glBindAttribLocation(building_, location, name.c_str());
    // Recorded because bindings change the linked program, so two programs with different bindings
    // must not be shared.
    recipe_ += "attribute " + std::to_string(location) + " " + name + "\n";
}

bool ofShader::linkProgram() {
    if (building_ == 0 || stages_.empty()) {
        ofLogError("ofShader") << (name_.empty() ? std::string("shader") : name_)
                               << ": nothing to link (no stage compiled)";
        return false;
    }
    auto& programs = Program::registry();
    const auto key = std::make_pair(group_, recipe_);
    // A group of 0 is never looked up or registered.
    if (group_ != 0) {
        auto it = programs.find(key);
        if (it != programs.end()) {
            if (auto linked = it->second.lock()) {
                // Linked before from the same stages: use that program.
                releaseBuild();
                program_ = std::move(linked);
                // The shader starts with no values of its own. Because user is not this shader,
                // its first begin puts back the link-time defaults.
                values_.clear();
                return true;
            }
        }
    }
    glLinkProgram(building_);
    GLint status = GL_FALSE;
    glGetProgramiv(building_, GL_LINK_STATUS, &status);
    const std::string log = programLog(building_);
    // Stages are detached and deleted whatever the link status. A failed build keeps only its
    // program, which releaseBuild frees later.
    for (GLuint stage : stages_) {
        glDetachShader(building_, stage);
        glDeleteShader(stage);
    }
    stages_.clear();
    if (status != GL_TRUE) {
        ofLogError("ofShader") << name_ << ": the program does not link:\n" << log;
        return false;
    }
    if (!log.empty()) ofLogVerbose("ofShader") << name_ << ": linker says:\n" << log;
    // Adopts the linked id and recipe. building_ and recipe_ are left empty for a later build.
    auto linked = std::make_shared<Program>();
    linked->id = std::exchange(building_, 0);
    linked->group = group_;
    linked->recipe = std::exchange(recipe_, {});
    // The registry holds only a weak pointer, so registering does not extend the program's life.
    if (group_ != 0) programs[key] = linked;
    program_ = std::move(linked);
    values_.clear();
    return true;
}

void ofShader::releaseBuild() {
    if (building_) {
        GLuint program = building_;
        // Copied because the members are cleared below, possibly before the lambda runs.
        std::vector<GLuint> stages = stages_;
        ofgl::releaseInGroup(group_, [program, stages] {
            for (GLuint s : stages) glDeleteShader(s);
            glDeleteProgram(program);
        });
    }
    building_ = 0;
    stages_.clear();
    recipe_.clear();
}

void ofShader::unload() {
    releaseBuild();
    // Gives up the user mark, so the next shader to begin on the shared program re-applies its
    // values.
    if (program_ && program_->user == this) program_->user = nullptr;
    program_.reset();
    values_.clear();
    name_.clear();
}

GLuint ofShader::getProgram() const { return program_ ? program_->id : 0; }

// Caches in the shared Program, so every shader on that program benefits from a lookup. Returns -1
// without a program.
GLint ofShader::getUniformLocation(const std::string& name) const {
    if (!program_) return -1;
    auto& locations = program_->locations;
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint location = glGetUniformLocation(program_->id, name.c_str());
    locations.emplace(name, location);
    return location;
}

GLint ofShader::getAttributeLocation(const std::string& name) const {
    return program_ ? glGetAttribLocation(program_->id, name.c_str()) : -1;
}

void ofShader::begin() const {
    auto* r = ofgl::requireRenderer("ofShader::begin");
    if (!r) return;
    r->bind(*this);
    // Re-application is skipped when this shader was the last to set values.
    if (!program_ || program_->user == this) return;
    // Another shader used the program since: put back what this one set, and
    // the link-time value of what only the others set.
    for (const Uniform& d : program_->defaults) {
        const bool mine =
            std::any_of(values_.begin(), values_.end(), [&](const Uniform& u) { return u.location == d.location; });
        if (!mine) Program::apply(d);
    }
    for (const Uniform& u : values_) Program::apply(u);
    program_->user = this;
}

void ofShader::setUniform(Uniform::Kind kind, GLint location, int size, int count, const float* floats,
                          GLint integer) const {
    // Reads the link-time value before this call overwrites it. The setters call this only after
    // finding a valid location, which needs a program.
    program_->keepDefault(kind, location, size, count);
    auto it = std::find_if(values_.begin(), values_.end(), [&](const Uniform& u) { return u.location == location; });
    if (it == values_.end()) it = values_.insert(values_.end(), Uniform{kind, location, size, count, {}, 0});
    it->kind = kind;
    it->size = size;
    it->count = count;
    it->integer = integer;
    if (floats)
        it->floats.assign(floats, floats + static_cast<size_t>(size) * static_cast<size_t>(count));
    else
        it->floats.clear();
    // When another shader was the user, the program now holds a mix of values, so no single shader
    // is its user.
    if (program_->user != this) program_->user = nullptr;
    Program::apply(*it);
}

void ofShader::end() const {
    // Textures first: they were bound after begin.
    for (auto it = textureBinds_.rbegin(); it != textureBinds_.rend(); ++it)
        ofgl::bindTextureToUnit(it->unit, it->previous);
    textureBinds_.clear();
    if (auto* r = ofgl::requireRenderer("ofShader::end")) r->unbind(*this);
}

void ofShader::setUniform1i(const std::string& name, int v) const {
    const GLint l = getUniformLocation(name);
    // Names with no location, -1, are silently ignored. The same holds for the other setters.
    if (l >= 0) setUniform(Uniform::INT, l, 1, 1, nullptr, v);
}

void ofShader::setUniform1f(const std::string& name, float v) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0) setUniform(Uniform::FLOAT, l, 1, 1, &v);
}

void ofShader::setUniform2f(const std::string& name, float v1, float v2) const {
    const GLint l = getUniformLocation(name);
    const float v[] = {v1, v2};
    if (l >= 0) setUniform(Uniform::FLOAT, l, 2, 1, v);
}

void ofShader::setUniform3f(const std::string& name, float v1, float v2, float v3) const {
    const GLint l = getUniformLocation(name);
    const float v[] = {v1, v2, v3};
    if (l >= 0) setUniform(Uniform::FLOAT, l, 3, 1, v);
}

void ofShader::setUniform4f(const std::string& name, float v1, float v2, float v3, float v4) const {
    const GLint l = getUniformLocation(name);
    const float v[] = {v1, v2, v3, v4};
    if (l >= 0) setUniform(Uniform::FLOAT, l, 4, 1, v);
}

void ofShader::setUniform2fv(const std::string& name, const float* values, int count) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0 && values && count > 0) setUniform(Uniform::FLOAT, l, 2, count, values);
}

void ofShader::setUniform4fv(const std::string& name, const float* values, int count) const {
    const GLint l = getUniformLocation(name);
    if (l >= 0 && values && count > 0) setUniform(Uniform::FLOAT, l, 4, count, values);
}

void ofShader::setUniformMatrix4f(const std::string& name, const glm::mat4& m, int count) const {
    const GLint l = getUniformLocation(name);
    // Each matrix counts as 16 floats.
    if (l >= 0 && count > 0) setUniform(Uniform::MATRIX4, l, 16, count, &m[0][0]);
}

void ofShader::setUniformTexture(const std::string& name, const ofTexture& texture, int textureLocation) const {
    const GLint l = getUniformLocation(name);
    if (l < 0 || !texture.isAllocated() || textureLocation < 0) return;
    // textureLocation picks the unit and is also the sampler's value. For example, 2 binds to
    // GL_TEXTURE0 + 2 and sets the uniform to 2.
    const GLenum unit = GL_TEXTURE0 + static_cast<GLenum>(textureLocation);
    // The unit's previous texture is recorded so that end can restore it.
    textureBinds_.push_back({unit, ofgl::bindTextureToUnit(unit, texture.getTextureData().textureID)});
    setUniform(Uniform::INT, l, 1, 1, nullptr, textureLocation);
}
