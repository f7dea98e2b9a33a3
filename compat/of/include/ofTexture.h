// ofTexture: a 2D OpenGL texture with normalised texture coordinates.
//
// Provides:
//   ofTextureData: textureID, textureTarget, glInternalFormat, width, height,
//     tex_w, tex_h, tex_t, tex_u, bAllocated
//   ofTexture: allocate(w, h, internalFormat), allocate(pixels),
//     loadData(data, w, h, format), loadData(pixels), readToPixels(pixels),
//     bind(location), unbind(location), draw(x, y[, w, h]),
//     getWidth, getHeight, isAllocated, clear, getTextureData,
//     setTextureMinMagFilter, setTextureWrap
//   ofDisableArbTex, ofEnableArbTex, ofGetUsingArbTex
// Leaves out: rectangle textures (GL_TEXTURE_RECTANGLE; ofEnableArbTex only
//   warns), mipmaps, compressed and depth textures, anchors, texture matrices,
//   drawing sub-sections, external texture ids.
//
// Coordinates: texture coordinates run from (0, 0) at the first uploaded row
// (the top of an image) to (1, 1), so tex_t and tex_u are 1. draw() puts the
// first row at the top of the screen.
//
// Ownership: copies share one GL texture, which is deleted with the last copy
// (in a context of the share group it was made in; see ofAppGLFWWindow.h).
// allocate() on a texture shared with copies, or with another size or
// format, gives this copy a new texture and leaves the others the old one. A texture is valid in every window that
// shares its context with the window it was created in.
//
// GL state: every call leaves the bound texture and active texture unit as
// it found them; bind() is the exception until its unbind().
#pragma once

#include <memory>

#include "ofGLUtils.h"
#include "ofPixels.h"

struct ofTextureData {
    unsigned int textureID = 0;
    GLenum textureTarget = GL_TEXTURE_2D;
    GLint glInternalFormat = GL_RGBA8;
    float width = 0, height = 0;  // picture size in pixels
    float tex_w = 0, tex_h = 0;   // allocated size: the same (no power-of-two padding)
    float tex_t = 1, tex_u = 1;   // texture coordinates of the bottom-right corner
    bool bFlipTexture = false;    // kept for compatibility; never set
    bool bAllocated = false;
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    GLint wrapModeHorizontal = GL_CLAMP_TO_EDGE, wrapModeVertical = GL_CLAMP_TO_EDGE;
};

class ofTexture {
public:
    // Storage for w x h texels of the internal format (GL_RGBA, GL_RGBA8,
    // GL_RGB, GL_RGB8, GL_RED, GL_R8, GL_LUMINANCE; float formats pass
    // through). The contents are undefined until loadData.
    void allocate(int w, int h, int glInternalFormat);
    void allocate(const ofPixels& pixels);

    // Uploads w x h pixels, tightly packed, first row first, in the format
    // GL_RGBA, GL_BGRA, GL_RGB, GL_BGR or GL_RED (GL_LUMINANCE: one channel)
    // of unsigned bytes. A texture that is not allocated, or allocated at
    // another size, is allocated first at w x h.
    void loadData(const unsigned char* data, int w, int h, int glFormat);
    void loadData(const ofPixels& pixels);

    // Reads the texels back as RGBA, first row first. False when not allocated.
    bool readToPixels(ofPixels& pixels) const;

    // Binds to texture unit `textureLocation` and tells the renderer, whose
    // default shader then draws meshes textured. unbind() restores what that
    // unit held before. Needs a window (ofCreateWindow) current.
    void bind(int textureLocation = 0) const;
    void unbind(int textureLocation = 0) const;

    // The texture on a rectangle with its top-left corner at (x, y), tinted
    // by the current colour (white leaves it unchanged).
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

    void setTextureMinMagFilter(GLint minFilter, GLint magFilter);
    void setTextureWrap(GLint wrapHorizontal, GLint wrapVertical);

    bool isAllocated() const { return data_.bAllocated; }
    float getWidth() const { return data_.width; }
    float getHeight() const { return data_.height; }
    // Drops this copy's reference to the GL texture.
    void clear();

    ofTextureData& getTextureData() { return data_; }
    const ofTextureData& getTextureData() const { return data_; }

private:
    struct Object;
    void applyParameters() const;

    ofTextureData data_;
    std::shared_ptr<Object> object_;
};

// Rectangle textures do not exist here: ofDisableArbTex is the normal state
// and ofEnableArbTex logs a warning and changes nothing.
void ofDisableArbTex();
void ofEnableArbTex();
bool ofGetUsingArbTex();
