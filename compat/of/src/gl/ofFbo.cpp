/*
 * Wraps an offscreen colour target. allocate sizes a texture within the GL's limits and, with
 * multisampling, a multisample renderbuffer. The framebuffer objects that attach these are made
 * lazily, one set per GL context, on the first getId or resolve in that context. begin and end
 * hand the work to the programmable renderer, which binds the framebuffer and, at end, calls
 * resolve to copy the multisampled picture into the texture. draw and readToPixels then use that
 * texture, and clear releases every context's framebuffers in the context that made them.
 */
#include "ofFbo.h"

#include <algorithm>

#include "glContext.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"

// One context's framebuffer names. Framebuffer objects are not shared between GL contexts, so each
// context that uses this object gets its own. The texture and renderbuffer they attach are made
// once.
struct ofFbo::PerContext {
    ofgl::ContextId context = 0;
    GLuint draw = 0;     // drawn into: the texture, or the multisample renderbuffer
    GLuint resolve = 0;  // with multisampling: the texture, the target of the resolve
};

// Owns the multisample renderbuffer. It records the group current at creation so the destructor
// can hand the deletion to that group, whichever context is current when the last owner lets go.
struct ofFbo::Storage {
    GLuint renderbuffer = 0;
    ofgl::GroupId group = 0;
    Storage() {
        glGenRenderbuffers(1, &renderbuffer);
        group = ofgl::currentGroup();
    }
    ~Storage() {
        // The name is copied into the callback so the callback never refers to this Storage.
        GLuint name = renderbuffer;
        ofgl::releaseInGroup(group, [name] { glDeleteRenderbuffers(1, &name); });
    }
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
};

namespace {

// Restores both framebuffer bindings at the end of the scope.
class FramebufferBindings {
public:
    // Draw and read are saved separately. Binding GL_FRAMEBUFFER sets both, and they may have
    // differed before.
    FramebufferBindings() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    }
    ~FramebufferBindings() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    FramebufferBindings(const FramebufferBindings&) = delete;
    FramebufferBindings& operator=(const FramebufferBindings&) = delete;

private:
    GLint draw_ = 0, read_ = 0;
};

// Any status not listed here is reported as plain "incomplete".
const char* statusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
        case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported format";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
        default: return "incomplete";
    }
}

}  // namespace

ofFbo::ofFbo() = default;

// Schedules the framebuffers and renderbuffer for release rather than leaving them in the GL.
ofFbo::~ofFbo() { clear(); }

void ofFbo::allocate(int width, int height, int internalformat, int numSamples) {
    Settings s;
    s.width = width;
    s.height = height;
    s.internalformat = internalformat;
    s.numSamples = numSamples;
    allocate(s);
}

// Calling clear first means that a rejected or failed allocation leaves the object unallocated,
// not holding the previous buffers.
void ofFbo::allocate(const Settings& settings) {
    clear();
    if (settings.width <= 0 || settings.height <= 0) {
        ofLogError("ofFbo") << "allocate: cannot make a " << settings.width << "x" << settings.height
                            << " framebuffer";
        return;
    }
    if (!ofgl::requireContext("ofFbo::allocate")) return;
    // Keeps the request for now; the size and sample count are clamped below.
    settings_ = settings;
    // Callers may size a buffer for content before they know the visible
    // part (a long list is laid out at its full height first); beyond the
    // GL's limits the texture or the framebuffer would not be made at all.
    GLint maxTexture = 0, maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // A multisampled buffer must also fit a renderbuffer. For example, with a maximum of 16384 for
    // both, 800x40000 becomes 800x16384.
    const int limit = settings.numSamples > 0 ? std::min(maxTexture, maxRenderbuffer) : maxTexture;
    if (limit > 0 && (settings.width > limit || settings.height > limit)) {
        settings_.width = std::min(settings.width, limit);
        settings_.height = std::min(settings.height, limit);
        ofLogWarning("ofFbo") << "allocate: " << settings.width << "x" << settings.height
                              << " is beyond the maximum texture size " << limit << "; allocating "
                              << settings_.width << "x" << settings_.height;
    }
    // Filters and wraps come from the caller's settings; only size and samples are clamped.
    texture_.getTextureData().minFilter = settings.minFilter;
    texture_.getTextureData().magFilter = settings.maxFilter;
    texture_.getTextureData().wrapModeHorizontal = settings.wrapModeHorizontal;
    texture_.getTextureData().wrapModeVertical = settings.wrapModeVertical;
    texture_.allocate(settings_.width, settings_.height, settings.internalformat);
    // If the texture was not made, allocated_ stays false. getId then returns 0, begin logs an
    // error and readToPixels returns false.
    if (!texture_.isAllocated()) return;

    // Requests above GL_MAX_SAMPLES are lowered. For example, 8 samples with a maximum of 4 become
    // 4.
    if (settings_.numSamples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        settings_.numSamples = std::min(settings_.numSamples, static_cast<int>(maxSamples));
    }
    if (settings_.numSamples > 0) {
        // A renderbuffer is made only while samples remain. An empty storage_ is what framebuffers
        // and resolve use to tell the single-sampled case apart.
        storage_ = std::make_shared<Storage>();
        GLint previous = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
        glBindRenderbuffer(GL_RENDERBUFFER, storage_->renderbuffer);
        // Uses the texture's GL internal format so the resolve blit copies between matching
        // formats.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, settings_.numSamples,
                                         texture_.getTextureData().glInternalFormat, settings_.width,
                                         settings_.height);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    }
    allocated_ = true;
}

// Each context's names are deleted through that context, since they mean nothing in another.
// storage_ and texture_ are then dropped and the settings reset to the defaults.
void ofFbo::clear() {
    for (const PerContext& pc : contexts_) {
        GLuint names[2] = {pc.draw, pc.resolve};
        ofgl::releaseInContext(pc.context, [names] {
            for (GLuint n : names)
                if (n) glDeleteFramebuffers(1, &n);
        });
    }
    contexts_.clear();
    storage_.reset();
    texture_.clear();
    allocated_ = false;
    settings_ = Settings();
}

// Returns the current context's entry, creating and checking its framebuffers on first use. It
// returns nullptr when unallocated or when no context is current. The pointer stays valid only
// until contexts_ next changes.
ofFbo::PerContext* ofFbo::framebuffers() const {
    if (!allocated_) return nullptr;
    const ofgl::ContextId context = ofgl::currentId();
    if (context == 0) return nullptr;
    for (PerContext& pc : contexts_)
        if (pc.context == context) return &pc;

    // Entries of contexts that are gone name nothing any more.
    contexts_.erase(std::remove_if(contexts_.begin(), contexts_.end(),
                                   [](const PerContext& pc) { return ofgl::find(pc.context) == nullptr; }),
                    contexts_.end());
    PerContext pc;
    pc.context = context;
    // The bindings change below while the attachments are made; keep puts them back when the
    // method returns.
    FramebufferBindings keep;
    auto attachTexture = [this](GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               texture_.getTextureData().textureID, 0);
    };
    glGenFramebuffers(1, &pc.draw);
    // Multisampled: draw renders into the renderbuffer and resolve holds the texture. Otherwise
    // the texture is attached to draw and resolve stays 0.
    if (storage_) {
        glBindFramebuffer(GL_FRAMEBUFFER, pc.draw);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, storage_->renderbuffer);
        glGenFramebuffers(1, &pc.resolve);
        attachTexture(pc.resolve);
    } else {
        attachTexture(pc.draw);
    }
    // resolve is 0 without multisampling and is skipped. An incomplete framebuffer is logged but
    // its entry is still stored.
    for (GLuint fbo : {pc.draw, pc.resolve}) {
        if (!fbo) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            ofLogError("ofFbo") << settings_.width << "x" << settings_.height << " framebuffer with "
                                << settings_.numSamples << " samples: " << statusName(status);
        }
    }
    contexts_.push_back(pc);
    return &contexts_.back();
}

GLuint ofFbo::getId() const {
    PerContext* pc = framebuffers();
    return pc ? pc->draw : 0;
}

// Copies the multisampled picture into the texture. It does nothing without a renderbuffer or a
// current context, and the caller's framebuffer bindings are restored afterwards.
void ofFbo::resolve() const {
    if (!storage_) return;
    PerContext* pc = framebuffers();
    if (!pc) return;
    FramebufferBindings keep;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pc->draw);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pc->resolve);
    // A same-size resolve from a multisampled source requires GL_NEAREST.
    glBlitFramebuffer(0, 0, settings_.width, settings_.height, 0, 0, settings_.width, settings_.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// The renderer keeps the stack of bound framebuffers, so begin and end must pair, innermost first.
void ofFbo::begin(bool setupScreen) const {
    if (auto* r = ofgl::requireRenderer("ofFbo::begin")) r->begin(*this, setupScreen);
}

void ofFbo::end() const {
    if (auto* r = ofgl::requireRenderer("ofFbo::end")) r->end(*this);
}

void ofFbo::draw(float x, float y) const { texture_.draw(x, y); }

void ofFbo::draw(float x, float y, float w, float h) const { texture_.draw(x, y, w, h); }

// Reads the texture, so a multisampled buffer shows what its last resolve copied.
bool ofFbo::readToPixels(ofPixels& pixels) const { return allocated_ && texture_.readToPixels(pixels); }
