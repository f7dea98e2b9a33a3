// ofShader: a GLSL program, loaded from the data folder or from source.
//
// Provides:
//   load(name): name + ".vert" and name + ".frag"; load(vert, frag[, geom])
//   setupShaderFromSource(type, source), setupShaderFromFile(type, path),
//     bindDefaults(), bindAttribute(location, name), linkProgram(), unload()
//   isLoaded(), getProgram(), getUniformLocation(name), getAttributeLocation(name)
//   begin(), end()
//   setUniform1i, setUniform1f, setUniform2f, setUniform3f, setUniform4f,
//     setUniform2fv(name, values, count), setUniform4fv(name, values, count),
//     setUniformMatrix4f(name, matrix, count), setUniformTexture(name, texture, location)
//   the attribute locations POSITION_ATTRIBUTE (0), COLOR_ATTRIBUTE (1),
//     NORMAL_ATTRIBUTE (2), TEXCOORD_ATTRIBUTE (3)
// Leaves out: geometry-shader parameters, transform feedback, compute shaders,
//   #include and #pragma handling, uniform arrays of matrices by name lookup,
//   integer vector uniforms.
//
// A loaded program binds openFrameworks' default attribute names before
// linking: "position" 0, "color" 1, "normal" 2, "texcoord" 3. While it is
// active, every draw of the renderer sets its uniforms modelViewMatrix,
// projectionMatrix, textureMatrix, modelViewProjectionMatrix and globalColor
// (see ofGLProgrammableRenderer.h), so a vertex shader computes
//   gl_Position = modelViewProjectionMatrix * position;
//
// Errors: a missing file, a compile error or a link error is logged under
// "ofShader" with the file or shader name and the driver's log; load returns
// false and the shader stays unloaded. An unloaded shader may still be begun,
// given uniforms and ended: nothing happens and draws use the default shader.
//
// Ownership: not copyable; share an ofShader through a shared_ptr. It is
// valid in every window that shares the context it was linked in.
// setUniform* calls need the shader begun (the program in use).
//
// Shaders linked from the same stage sources and attribute bindings in one
// share group use one GL program, so that many shaders loaded from one pair
// of files (one per shape, say) cost one program switch, not one each, and
// link once. Each still behaves as a program of its own: the uniform values
// it set are put back when it begins after another one, and a uniform it
// never set has the value the program had when linked. Uniforms set with raw
// GL calls on getProgram() are not tracked and may be seen by the others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "ofGLUtils.h"

class ofTexture;

class ofShader {
public:
    static constexpr GLuint POSITION_ATTRIBUTE = 0;
    static constexpr GLuint COLOR_ATTRIBUTE = 1;
    static constexpr GLuint NORMAL_ATTRIBUTE = 2;
    static constexpr GLuint TEXCOORD_ATTRIBUTE = 3;

    ofShader() = default;
    ~ofShader();
    ofShader(const ofShader&) = delete;
    ofShader& operator=(const ofShader&) = delete;
    ofShader(ofShader&& other) noexcept;
    ofShader& operator=(ofShader&& other) noexcept;

    // Paths go through ofToDataPath. Each unloads first.
    bool load(const std::string& shaderName);
    bool load(const std::string& vertName, const std::string& fragName, const std::string& geomName = "");

    // The pieces of load, for shaders from memory: compile each stage, then
    // bindDefaults and linkProgram. `name` labels the stage in error messages.
    bool setupShaderFromSource(GLenum type, const std::string& source, const std::string& name = "");
    bool setupShaderFromFile(GLenum type, const std::string& path);
    void bindDefaults();
    void bindAttribute(GLuint location, const std::string& name);
    bool linkProgram();
    void unload();

    bool isLoaded() const { return program_ != nullptr; }
    GLuint getProgram() const;
    // -1 for a name the program does not use (or when not loaded).
    GLint getUniformLocation(const std::string& name) const;
    GLint getAttributeLocation(const std::string& name) const;

    // Makes the program current and the renderer's shader for draws; end()
    // restores the previous program and the textures setUniformTexture bound.
    // Needs a window current.
    void begin() const;
    void end() const;

    void setUniform1i(const std::string& name, int v) const;
    void setUniform1f(const std::string& name, float v) const;
    void setUniform2f(const std::string& name, float v1, float v2) const;
    void setUniform3f(const std::string& name, float v1, float v2, float v3) const;
    void setUniform4f(const std::string& name, float v1, float v2, float v3, float v4) const;
    // `count` vectors, i.e. 2 * count (or 4 * count) floats.
    void setUniform2fv(const std::string& name, const float* values, int count = 1) const;
    void setUniform4fv(const std::string& name, const float* values, int count = 1) const;
    void setUniformMatrix4f(const std::string& name, const glm::mat4& m, int count = 1) const;
    // Binds the texture to unit `textureLocation` until end() and points the
    // sampler uniform at that unit.
    void setUniformTexture(const std::string& name, const ofTexture& texture, int textureLocation) const;

private:
    struct TextureBind {
        GLenum unit;
        GLuint previous;
    };
    struct Program;  // a linked program and the shaders that use it
    // A value set through setUniform*: `count` elements of `size` numbers.
    struct Uniform {
        enum Kind : unsigned char { INT, FLOAT, MATRIX4 } kind;
        GLint location;
        int size, count;
        std::vector<float> floats;
        GLint integer;
    };

    void releaseBuild();
    // Records a value for this shader, then sets it in the program in use.
    void setUniform(Uniform::Kind kind, GLint location, int size, int count, const float* floats,
                    GLint integer = 0) const;

    // While building: the program being linked, its compiled stages, and the
    // text that names what it is made of.
    GLuint building_ = 0;
    std::vector<GLuint> stages_;
    std::string recipe_;
    std::uint64_t group_ = 0;  // share group of the context it is built in

    std::shared_ptr<Program> program_;  // once linked
    std::string name_;  // for messages: the vertex file's name or the given name
    mutable std::vector<Uniform> values_;
    mutable std::vector<TextureBind> textureBinds_;
};
