/*
 * Wraps one OpenGL 2D texture object, with its size, format and sampling settings, and shares it
 * between copies of an ofTexture through a reference-counted Object. allocate() turns a caller's
 * internal format into a sized one and specifies storage. loadData() uploads byte pixels,
 * allocating first when the size differs, and readToPixels() reads texels back as RGBA bytes. GL
 * calls run under TextureBinding and PixelStore guards, so the caller's binding and pack or unpack
 * state come back afterwards. Filter and wrap settings live in data_ and reach GL through
 * applyParameters() whenever storage exists.
 */
#include "ofTexture.h"

#include "glContext.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"

namespace {

// Binds a texture on the active unit for the scope and puts back what that
// unit held.
class TextureBinding {
public:
    explicit TextureBinding(GLuint texture) {
        // Reads the unit's current 2D binding before replacing it, so nested guards restore in
        // reverse order.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~TextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
    // Copies are deleted so the saved binding is restored exactly once, by the guard that read it.
    TextureBinding(const TextureBinding&) = delete;
    TextureBinding& operator=(const TextureBinding&) = delete;

private:
    GLint previous_ = 0;
};

// Sets one glPixelStorei parameter for the scope and restores its prior value on destruction, like
// TextureBinding does for the binding.
class PixelStore {
public:
    PixelStore(GLenum name, GLint value) : name_(name) {
        glGetIntegerv(name, &previous_);
        glPixelStorei(name, value);
    }
    ~PixelStore() { glPixelStorei(name_, previous_); }
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

private:
    GLenum name_;
    GLint previous_ = 0;
};

// Sized internal format for what callers pass; 0 if unsupported.
GLint sizedInternalFormat(GLint internalFormat) {
    // Unsized formats map to their 8-bit sized forms, and GL_LUMINANCE becomes GL_R8 because the
    // core profile has no luminance storage. Float formats pass through unchanged, and allocate()
    // treats any result other than the three 8-bit ones as float storage.
    switch (internalFormat) {
        case GL_RGBA:
        case GL_RGBA8: return GL_RGBA8;
        case GL_RGB:
        case GL_RGB8: return GL_RGB8;
        case GL_RED:
        case GL_R8:
        case GL_LUMINANCE: return GL_R8;
        case GL_RGBA16F:
        case GL_RGBA32F:
        case GL_RGB16F:
        case GL_RGB32F:
        case GL_R16F:
        case GL_R32F: return internalFormat;
        default: return 0;
    }
}

// The upload format of the core profile for a caller's format; 0 if unsupported.
GLenum uploadFormat(GLint format) {
    // BGRA and BGR pass through as upload orders only. GL_LUMINANCE bytes are sent as the red
    // channel, and allocate() adds the grey swizzle.
    switch (format) {
        case GL_RGBA:
        case GL_BGRA:
        case GL_RGB:
        case GL_BGR:
        case GL_RED: return static_cast<GLenum>(format);
        case GL_LUMINANCE: return GL_RED;
        default: return 0;
    }
}

// Storage that loadData() picks when it must allocate. Four-channel orders get GL_RGBA8,
// three-channel orders get GL_RGB8, and the remaining accepted format, GL_RED, gets GL_R8.
GLint internalForUpload(GLint format) {
    switch (format) {
        case GL_RGBA:
        case GL_BGRA: return GL_RGBA8;
        case GL_RGB:
        case GL_BGR: return GL_RGB8;
        default: return GL_R8;
    }
}

// Counts other than 1 and 3, including 2 and 4, fall to GL_RGBA8.
GLint internalForChannels(int channels) {
    switch (channels) {
        case 1: return GL_R8;
        case 3: return GL_RGB8;
        default: return GL_RGBA8;
    }
}

// Matches internalForChannels, so anything but 1 or 3 channels is uploaded as GL_RGBA.
GLint formatForChannels(int channels) {
    switch (channels) {
        case 1: return GL_RED;
        case 3: return GL_RGB;
        default: return GL_RGBA;
    }
}

}  // namespace

// Owns one texture name and records the group current at creation. The destructor hands the delete
// to releaseInGroup for that group and captures the name by value, so the lambda never reads the
// destroyed Object.
struct ofTexture::Object {
    GLuint id = 0;
    ofgl::GroupId group = 0;
    Object() {
        glGenTextures(1, &id);
        group = ofgl::currentGroup();
    }
    ~Object() {
        GLuint name = id;
        ofgl::releaseInGroup(group, [name] { glDeleteTextures(1, &name); });
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
};

// Anything unlisted, including GL_RGBA16F and GL_RGBA32F, is specified as RGBA.
GLenum ofGetGLFormatFromInternal(GLint internalFormat) {
    switch (internalFormat) {
        case GL_RGB:
        case GL_RGB8:
        case GL_RGB16F:
        case GL_RGB32F: return GL_RGB;
        case GL_RED:
        case GL_R8:
        case GL_R16F:
        case GL_R32F:
        case GL_LUMINANCE: return GL_RED;
        default: return GL_RGBA;
    }
}

// Any unlisted format, such as GL_RGBA or GL_BGRA, counts as 4 channels.
int ofGetNumChannelsFromGLFormat(GLenum format) {
    switch (format) {
        case GL_RGB:
        case GL_BGR: return 3;
        case GL_RED:
        case GL_LUMINANCE: return 1;
        case GL_RG: return 2;
        default: return 4;
    }
}

void ofTexture::allocate(int w, int h, int glInternalFormat) {
    const GLint internal = sizedInternalFormat(glInternalFormat);
    // Invalid requests empty the texture instead of keeping old storage, so bAllocated is false
    // afterwards.
    if (w <= 0 || h <= 0 || internal == 0) {
        ofLogError("ofTexture") << "allocate: cannot make a " << w << "x" << h << " texture of internal format 0x"
                                << std::hex << glInternalFormat;
        clear();
        return;
    }
    if (!ofgl::requireContext("ofTexture::allocate")) return;
    // Otherwise the same name is reused and its storage respecified below. For example,
    // reallocating a 64x64 GL_RGBA8 texture at 64x64 GL_RGBA8 keeps its id.
    if (!object_ || data_.width != w || data_.height != h || data_.glInternalFormat != internal ||
        object_.use_count() > 1) {
        // Shared with copies: they keep the old texture.
        object_ = std::make_shared<Object>();
    }
    data_.textureID = object_->id;
    data_.textureTarget = GL_TEXTURE_2D;
    data_.glInternalFormat = internal;
    data_.width = data_.tex_w = static_cast<float>(w);
    data_.height = data_.tex_h = static_cast<float>(h);
    data_.tex_t = data_.tex_u = 1;
    data_.bAllocated = true;

    TextureBinding binding(object_->id);
    const GLenum format = ofGetGLFormatFromInternal(internal);
    // The null data pointer below only sizes the storage, so the type merely has to suit the
    // format.
    const bool isFloat = internal != GL_RGBA8 && internal != GL_RGB8 && internal != GL_R8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    // Tests the caller's argument, because internal is already GL_R8 here and an explicit GL_R8
    // request must not get the swizzle.
    if (glInternalFormat == GL_LUMINANCE) {
        // One grey channel shown as grey, as the legacy format did.
        const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // Runs while the binding guard is alive, so the stored filters and wraps land on this texture.
    applyParameters();
}

void ofTexture::allocate(const ofPixels& pixels) {
    if (!pixels.isAllocated()) {
        ofLogError("ofTexture") << "allocate: the pixels are not allocated";
        clear();
        return;
    }
    // A 3-channel image gets GL_RGB8 here, and loadData() then sends it as GL_RGB.
    allocate(static_cast<int>(pixels.getWidth()), static_cast<int>(pixels.getHeight()),
             internalForChannels(static_cast<int>(pixels.getNumChannels())));
    loadData(pixels);
}

void ofTexture::loadData(const unsigned char* data, int w, int h, int glFormat) {
    const GLenum format = uploadFormat(glFormat);
    if (!data || w <= 0 || h <= 0 || format == 0) {
        ofLogError("ofTexture") << "loadData: cannot upload " << w << "x" << h << " pixels of format 0x" << std::hex
                                << glFormat;
        return;
    }
    if (!ofgl::requireContext("ofTexture::loadData")) return;
    // Reallocates only when nothing is allocated or the size differs, so a same-sized texture
    // keeps its internal format whatever glFormat is. GL_LUMINANCE is passed through so allocate()
    // installs the grey swizzle.
    if (!data_.bAllocated || data_.width != w || data_.height != h) {
        allocate(w, h, glFormat == GL_LUMINANCE ? GL_LUMINANCE : internalForUpload(glFormat));
        // If allocate() cleared the texture, there is nothing to upload into.
        if (!data_.bAllocated) return;
    }
    TextureBinding binding(object_->id);
    // Alignment is 1 because byte rows need not be multiples of four: a 3-pixel GL_RGB row is 9
    // bytes. Row length 0 makes each row w pixels, so data must be tightly packed.
    PixelStore alignment(GL_UNPACK_ALIGNMENT, 1);
    PixelStore rowLength(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, data);
}

void ofTexture::loadData(const ofPixels& pixels) {
    if (!pixels.isAllocated()) {
        ofLogError("ofTexture") << "loadData: the pixels are not allocated";
        return;
    }
    const int channels = static_cast<int>(pixels.getNumChannels());
    loadData(pixels.getData(), static_cast<int>(pixels.getWidth()), static_cast<int>(pixels.getHeight()),
             formatForChannels(channels));
}

// Always reads four bytes per pixel as GL_RGBA, whatever the internal format, into pixels
// reallocated at the texture's size.
bool ofTexture::readToPixels(ofPixels& pixels) const {
    if (!data_.bAllocated || !ofgl::requireContext("ofTexture::readToPixels")) return false;
    const int w = static_cast<int>(data_.width);
    const int h = static_cast<int>(data_.height);
    pixels.allocate(w, h, 4);
    TextureBinding binding(object_->id);
    PixelStore alignment(GL_PACK_ALIGNMENT, 1);
    PixelStore rowLength(GL_PACK_ROW_LENGTH, 0);
    // With a pack buffer bound, glGetTexImage would take the pointer as an offset into it. The
    // buffer is unbound for the read and restored afterwards.
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.getData());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    return true;
}

void ofTexture::bind(int textureLocation) const {
    if (auto* r = ofgl::requireRenderer("ofTexture::bind")) r->bind(*this, textureLocation);
}

void ofTexture::unbind(int textureLocation) const {
    if (auto* r = ofgl::requireRenderer("ofTexture::unbind")) r->unbind(*this, textureLocation);
}

void ofTexture::draw(float x, float y) const { draw(x, y, data_.width, data_.height); }

void ofTexture::draw(float x, float y, float w, float h) const {
    if (!data_.bAllocated) return;  // nothing to show, as openFrameworks
    if (auto* r = ofgl::requireRenderer("ofTexture::draw")) r->draw(*this, x, y, 0, w, h);
}

// Settings are stored even when nothing is allocated, and allocate() applies them later.
void ofTexture::setTextureMinMagFilter(GLint minFilter, GLint magFilter) {
    data_.minFilter = minFilter;
    data_.magFilter = magFilter;
    if (data_.bAllocated && ofgl::requireContext("ofTexture::setTextureMinMagFilter")) {
        TextureBinding binding(object_->id);
        applyParameters();
    }
}

void ofTexture::setTextureWrap(GLint wrapHorizontal, GLint wrapVertical) {
    data_.wrapModeHorizontal = wrapHorizontal;
    data_.wrapModeVertical = wrapVertical;
    if (data_.bAllocated && ofgl::requireContext("ofTexture::setTextureWrap")) {
        TextureBinding binding(object_->id);
        applyParameters();
    }
}

// Acts on whatever texture is bound to GL_TEXTURE_2D on the active unit, so every caller binds
// this texture first.
void ofTexture::applyParameters() const {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, data_.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, data_.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, data_.wrapModeHorizontal);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, data_.wrapModeVertical);
}

void ofTexture::clear() {
    // The name is released only if no copy still holds the Object. Filter and wrap settings
    // survive clear() and return on the next allocate().
    object_.reset();
    const ofTextureData defaults;
    data_.textureID = 0;
    data_.bAllocated = false;
    data_.width = data_.height = data_.tex_w = data_.tex_h = 0;
    data_.glInternalFormat = defaults.glInternalFormat;
}

void ofDisableArbTex() {}  // already the only mode

void ofEnableArbTex() {
    ofLogWarning("ofTexture") << "rectangle textures are not supported; textures stay GL_TEXTURE_2D with "
                                 "normalised coordinates";
}

bool ofGetUsingArbTex() { return false; }
