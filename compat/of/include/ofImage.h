// ofImage: an image file decoded into RGBA pixels.
//
// Provides:
//   ofImage: load(path), isAllocated(), getWidth(), getHeight(), getPixels(), clear()
//   ofLoadImage(pixels, path)
//   the texture side, from the GL part of this library (section marked
//   below): setUseTexture, isUsingTexture, getTexture, update, bind, unbind, draw
// Leaves out: saving, resizing, cropping, grabbing the screen, pixel types other
//   than 8-bit RGBA.
//
// Loading decodes any format FreeImage reads (PNG, JPEG, BMP, TGA, TIFF, GIF,
// ...) into 4 channels of 8 bits, RGBA, top row first: grey, paletted,
// 16-bit, floating-point and alpha-less images all come out as RGBA. It needs
// no window or GL context. The path goes through ofToDataPath, so it honours
// ofDisableDataPath(). Only a regular file is read (a symbolic link is
// followed to one): a folder, a device or a pipe is refused without waiting
// on it. A picture wider or higher than the largest texture the GL part can
// make is refused on its header's size, before its pixels are decoded (for
// the few formats whose header cannot be read alone, once decoded). Decoding
// holds FreeImage's bitmap and the RGBA pixels, no third copy. A file that is
// missing, refused or does not decode: load returns false, the image is left
// empty (unallocated) and one warning under module "ofImage" names the file
// and the reason (for a picture too large, its size and the limit).
#pragma once

#include <cstddef>
#include <string>

#include "ofPixels.h"
#include "ofTexture.h"

class ofImage {
public:
    bool load(const std::string& path);
    void clear();

    bool isAllocated() const { return pixels_.isAllocated(); }
    float getWidth() const { return static_cast<float>(pixels_.getWidth()); }
    float getHeight() const { return static_cast<float>(pixels_.getHeight()); }
    ofPixels& getPixels() { return pixels_; }
    const ofPixels& getPixels() const { return pixels_; }

    // ---- texture: see ofImage gl part -------------------------------------
    // The GL part declares its members in this section and defines them in its
    // own source. It hears about new pixels through the hook, which load() and
    // clear() call once they are done; with no hook installed (no GL part in
    // the program) images stay in main memory only.
    using PixelsChangedHook = void (*)(ofImage& image);
    static void setPixelsChangedHook(PixelsChangedHook hook);
    // The GL part answers the largest width and height of a texture, or 0
    // while it does not know it yet (no context met so far); with no hook,
    // or an answer of 0, pictures of any size load.
    using LargestSideHook = std::size_t (*)();
    static void setLargestSideHook(LargestSideHook hook);

    // The texture (ofImageGL.cpp). While the texture is in use (the default)
    // the pixels are uploaded after every load, at once when a window is
    // current, otherwise on the first getTexture, bind or draw with one
    // current; update() uploads them again after changes made through
    // getPixels(). A copy of an image uploads a texture of its own.
    void setUseTexture(bool use);
    bool isUsingTexture() const;
    ofTexture& getTexture();
    const ofTexture& getTexture() const;
    void update();
    void bind(int textureLocation = 0) const;
    void unbind(int textureLocation = 0) const;
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

private:
    struct TextureSlot {
        ofTexture texture;
        bool use = true;
        bool stale = false;  // the pixels changed since the last upload
        TextureSlot() = default;
        TextureSlot(const TextureSlot& other) : use(other.use), stale(true) {}
        TextureSlot& operator=(const TextureSlot& other);
        TextureSlot(TextureSlot&&) = default;
        TextureSlot& operator=(TextureSlot&&) = default;
    };
    void uploadIfStale() const;
    friend struct ofImageTextureAccess;
    mutable TextureSlot texture_;

public:
    // ---- end of texture ---------------------------------------------------

private:
    void pixelsChanged();

    ofPixels pixels_;
};

// Decodes into pixels as ofImage::load does. On failure the pixels are left
// as they were, and the warning is logged.
bool ofLoadImage(ofPixels& pixels, const std::string& path);
