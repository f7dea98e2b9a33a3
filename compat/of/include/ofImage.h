// ofImage: an image file decoded into RGBA pixels.
//
// Provides:
//   ofImage: load(path), isAllocated(), getWidth(), getHeight(), getPixels(), clear()
//   ofLoadImage(pixels, path)
// Leaves out here: the texture side (setUseTexture, getTexture, bind, draw,
//   update), which the GL part of this library adds in the section marked
//   below; saving, resizing, cropping, grabbing the screen, pixel types other
//   than 8-bit RGBA.
//
// Loading decodes any format FreeImage reads (PNG, JPEG, BMP, TGA, TIFF, GIF,
// ...) into 4 channels of 8 bits, RGBA, top row first: grey, paletted,
// 16-bit, floating-point and alpha-less images all come out as RGBA. It needs
// no window or GL context. The path goes through ofToDataPath, so it honours
// ofDisableDataPath(). A file that is missing or does not decode: load returns
// false, the image is left empty (unallocated) and one warning under module
// "ofImage" names the file and the reason.
#pragma once

#include <string>

#include "ofPixels.h"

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
    // ---- end of texture ---------------------------------------------------

private:
    void pixelsChanged();

    ofPixels pixels_;
};

// Decodes into pixels as ofImage::load does. On failure the pixels are left
// as they were, and the warning is logged.
bool ofLoadImage(ofPixels& pixels, const std::string& path);
