// The texture side of ofImage.
#include "glContext.h"
#include "ofGLUtils.h"
#include "ofImage.h"

struct ofImageTextureAccess {
    // Runs after load() and clear(), with the new pixels in place.
    static void pixelsChanged(ofImage& image) {
        image.texture_.stale = true;
        image.uploadIfStale();
    }
};

namespace ofgl {

// Every context of the program runs on the same driver, so the first one met
// answers for all; asked once, as the answer never changes.
int largestTextureSide() {
    static GLint largest = 0;
    if (largest <= 0 && anyContextCurrent()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest > 0 ? largest : 0;
}

void installImageTextureHook() {
    ofImage::setPixelsChangedHook(&ofImageTextureAccess::pixelsChanged);
    ofImage::setLargestSideHook([]() -> std::size_t { return static_cast<std::size_t>(largestTextureSide()); });
}
}  // namespace ofgl

ofImage::TextureSlot& ofImage::TextureSlot::operator=(const TextureSlot& other) {
    if (this != &other) {
        texture.clear();
        use = other.use;
        stale = true;
    }
    return *this;
}

void ofImage::uploadIfStale() const {
    const ofPixels& pixels = getPixels();
    if (!texture_.use || !pixels.isAllocated()) {
        texture_.texture.clear();
        texture_.stale = false;
        return;
    }
    const ofTexture& t = texture_.texture;
    const bool fits = t.isAllocated() && t.getWidth() == static_cast<float>(pixels.getWidth()) &&
                      t.getHeight() == static_cast<float>(pixels.getHeight());
    if (fits && !texture_.stale) return;
    if (!ofgl::anyContextCurrent()) return;  // on first use with a window
    if (fits)
        texture_.texture.loadData(pixels);
    else
        texture_.texture.allocate(pixels);
    texture_.stale = false;
}

void ofImage::setUseTexture(bool use) {
    texture_.use = use;
    texture_.stale = true;
    uploadIfStale();
}

bool ofImage::isUsingTexture() const { return texture_.use; }

ofTexture& ofImage::getTexture() {
    uploadIfStale();
    return texture_.texture;
}

const ofTexture& ofImage::getTexture() const {
    uploadIfStale();
    return texture_.texture;
}

void ofImage::update() {
    texture_.stale = true;
    uploadIfStale();
}

void ofImage::bind(int textureLocation) const {
    uploadIfStale();
    texture_.texture.bind(textureLocation);
}

void ofImage::unbind(int textureLocation) const { texture_.texture.unbind(textureLocation); }

void ofImage::draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }

void ofImage::draw(float x, float y, float w, float h) const {
    uploadIfStale();
    texture_.texture.draw(x, y, w, h);
}
