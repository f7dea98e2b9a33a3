// ofFbo: an offscreen framebuffer with one colour texture.
//
// Provides:
//   ofFbo::Settings (width, height, internalformat, numSamples,
//     minFilter, maxFilter, wrapModeHorizontal, wrapModeVertical)
//   allocate(w, h, internalformat = GL_RGBA, numSamples = 0), allocate(settings)
//   begin(setupScreen = true), end(), draw(x, y[, w, h]), readToPixels(pixels)
//   getTexture(), getWidth(), getHeight(), getNumSamples(), isAllocated(), clear()
// Leaves out: several colour attachments, depth and stencil attachments,
//   depth textures, rectangle textures, ofFboMode flags, binding without
//   setting up the screen as a separate call (bind/unbind).
//
// begin() makes the fbo the target of every draw, with a viewport and
// screen of its own size: origin at the top left, y down, the top row stored
// first (so its texture draws upright and readToPixels gives the top row
// first). end() restores the framebuffers, viewport and matrices that were
// current at begin(). Begin/end pairs nest. With numSamples > 0 the drawing
// is multisampled and resolved into the texture at end().
//
// Contexts: the texture and the multisample storage are shared between
// windows that share a context; the framebuffer objects themselves are not,
// so each context that draws into this fbo gets its own, made on its first
// begin() there and deleted with the ofFbo (or the context).
//
// Ownership: not copyable; getTexture() may be copied (copies share it).
#pragma once

#include <memory>
#include <vector>

#include "ofGLUtils.h"
#include "ofPixels.h"
#include "ofTexture.h"

class ofFbo {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        GLint internalformat = GL_RGBA;
        int numSamples = 0;
        GLint minFilter = GL_LINEAR;
        GLint maxFilter = GL_LINEAR;
        GLint wrapModeHorizontal = GL_CLAMP_TO_EDGE;
        GLint wrapModeVertical = GL_CLAMP_TO_EDGE;
    };

    ofFbo();
    ~ofFbo();
    ofFbo(const ofFbo&) = delete;
    ofFbo& operator=(const ofFbo&) = delete;

    // Needs a GL context current. numSamples is limited to what the driver
    // offers, and each side to the maximum texture size (with a warning
    // naming the size asked for; getWidth/getHeight give what was made).
    // The contents start undefined: clear them after begin().
    void allocate(int width, int height, int internalformat = GL_RGBA, int numSamples = 0);
    void allocate(const Settings& settings);
    // Deletes the framebuffers and the texture.
    void clear();

    // Needs a window current. setupScreen false keeps the caller's matrices
    // and viewport.
    void begin(bool setupScreen = true) const;
    void end() const;

    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;
    // RGBA, top row first. False when not allocated.
    bool readToPixels(ofPixels& pixels) const;

    ofTexture& getTexture() { return texture_; }
    const ofTexture& getTexture() const { return texture_; }
    float getWidth() const { return static_cast<float>(settings_.width); }
    float getHeight() const { return static_cast<float>(settings_.height); }
    int getNumSamples() const { return settings_.numSamples; }
    bool isAllocated() const { return allocated_; }

    // The framebuffer drawn into in the current context, made if needed (the
    // multisampled one when numSamples > 0); 0 when not allocated or no
    // window is current. For the renderer.
    GLuint getId() const;
    // Resolves multisampled drawing into the texture; nothing otherwise.
    void resolve() const;

private:
    struct PerContext;
    struct Storage;
    PerContext* framebuffers() const;

    Settings settings_;
    bool allocated_ = false;
    ofTexture texture_;
    std::shared_ptr<Storage> storage_;  // the multisample renderbuffer
    mutable std::vector<PerContext> contexts_;
};
