// The GL-free part of ofImage: decoding files into RGBA pixels with FreeImage.
#include "ofImage.h"

#include <FreeImage.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "ofLog.h"
#include "ofUtils.h"

namespace fs = std::filesystem;

namespace {

ofImage::PixelsChangedHook& pixelsChangedHook() {
    static ofImage::PixelsChangedHook hook = nullptr;
    return hook;
}

// FreeImage tells why a decode failed only through this callback; the latest
// message goes into the one warning that load gives.
thread_local std::string freeImageMessage;

void DLL_CALLCONV keepFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) {
    freeImageMessage = message ? message : "";
}

void initialiseFreeImage() {
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(keepFreeImageMessage);
    });
}

// File names reach FreeImage in the platform's own encoding: wide on Windows,
// UTF-8 bytes elsewhere. Some formats (TGA) have no signature and are known
// by their extension only.
#ifdef _WIN32
FREE_IMAGE_FORMAT formatOf(const fs::path& file) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeU(file.c_str(), 0);
    return format != FIF_UNKNOWN ? format : FreeImage_GetFIFFromFilenameU(file.c_str());
}
FIBITMAP* decode(FREE_IMAGE_FORMAT format, const fs::path& file) {
    return FreeImage_LoadU(format, file.c_str(), 0);
}
#else
FREE_IMAGE_FORMAT formatOf(const fs::path& file) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
    return format != FIF_UNKNOWN ? format : FreeImage_GetFIFFromFilename(file.c_str());
}
FIBITMAP* decode(FREE_IMAGE_FORMAT format, const fs::path& file) {
    return FreeImage_Load(format, file.c_str(), 0);
}
#endif

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

unsigned char to8(WORD value) { return static_cast<unsigned char>((value * 255u + 32767u) / 65535u); }
unsigned char to8(float value) {
    if (!(value > 0.f)) return 0;  // also NaN
    if (value >= 1.f) return 255;
    return static_cast<unsigned char>(value * 255.f + 0.5f);
}

// FreeImage rows run bottom to top; ours top to bottom.
template <class Source, class Convert>
void copyRows(FIBITMAP* bitmap, ofPixels& pixels, Convert convert) {
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    for (unsigned y = 0; y < height; ++y) {
        const Source* in = reinterpret_cast<const Source*>(FreeImage_GetScanLine(bitmap, static_cast<int>(y)));
        unsigned char* out = pixels.getData() + std::size_t(height - 1 - y) * width * 4;
        for (unsigned x = 0; x < width; ++x, out += 4) convert(in[x], out);
    }
}

struct Bgra {
    BYTE bytes[4];
};

// A 32-bit bitmap, channels in FreeImage's byte order (BGRA on little-endian
// builds).
void copy32(FIBITMAP* bitmap, ofPixels& pixels) {
    copyRows<Bgra>(bitmap, pixels, [](const Bgra& in, unsigned char* out) {
        out[0] = in.bytes[FI_RGBA_RED];
        out[1] = in.bytes[FI_RGBA_GREEN];
        out[2] = in.bytes[FI_RGBA_BLUE];
        out[3] = in.bytes[FI_RGBA_ALPHA];
    });
}

// Whatever the bitmap holds, as 8-bit RGBA. False with a reason if it cannot.
bool toRgba(FIBITMAP* bitmap, ofPixels& pixels, std::string& reason) {
    if (!FreeImage_HasPixels(bitmap) || FreeImage_GetWidth(bitmap) == 0 || FreeImage_GetHeight(bitmap) == 0) {
        reason = "the file holds no pixels";
        return false;
    }
    pixels.allocate(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), 4);
    switch (FreeImage_GetImageType(bitmap)) {
        case FIT_BITMAP: {
            if (FreeImage_GetBPP(bitmap) == 32) {
                copy32(bitmap, pixels);
                return true;
            }
            // Palettes (with their transparency), grey, 16-bit 555/565 and 24-bit.
            Bitmap converted(FreeImage_ConvertTo32Bits(bitmap));
            if (!converted) break;
            copy32(converted.get(), pixels);
            return true;
        }
        case FIT_UINT16:
            copyRows<WORD>(bitmap, pixels, [](WORD in, unsigned char* out) {
                out[0] = out[1] = out[2] = to8(in);
                out[3] = 255;
            });
            return true;
        case FIT_RGB16:
            copyRows<FIRGB16>(bitmap, pixels, [](const FIRGB16& in, unsigned char* out) {
                out[0] = to8(in.red);
                out[1] = to8(in.green);
                out[2] = to8(in.blue);
                out[3] = 255;
            });
            return true;
        case FIT_RGBA16:
            copyRows<FIRGBA16>(bitmap, pixels, [](const FIRGBA16& in, unsigned char* out) {
                out[0] = to8(in.red);
                out[1] = to8(in.green);
                out[2] = to8(in.blue);
                out[3] = to8(in.alpha);
            });
            return true;
        case FIT_FLOAT:
            copyRows<float>(bitmap, pixels, [](float in, unsigned char* out) {
                out[0] = out[1] = out[2] = to8(in);
                out[3] = 255;
            });
            return true;
        case FIT_RGBF:
            copyRows<FIRGBF>(bitmap, pixels, [](const FIRGBF& in, unsigned char* out) {
                out[0] = to8(in.red);
                out[1] = to8(in.green);
                out[2] = to8(in.blue);
                out[3] = 255;
            });
            return true;
        case FIT_RGBAF:
            copyRows<FIRGBAF>(bitmap, pixels, [](const FIRGBAF& in, unsigned char* out) {
                out[0] = to8(in.red);
                out[1] = to8(in.green);
                out[2] = to8(in.blue);
                out[3] = to8(in.alpha);
            });
            return true;
        default: {
            // Other sample types (signed, 32-bit, double, complex): scaled to
            // 8 bits over the image's own range, then as any bitmap.
            Bitmap standard(FreeImage_ConvertToStandardType(bitmap, TRUE));
            Bitmap converted(standard ? FreeImage_ConvertTo32Bits(standard.get()) : nullptr);
            if (!converted) break;
            copy32(converted.get(), pixels);
            return true;
        }
    }
    pixels.clear();
    reason = "its pixel type cannot be converted to RGBA";
    return false;
}

bool decodeFile(const std::string& file, ofPixels& pixels, std::string& reason) {
    initialiseFreeImage();
    fs::path path = fs::u8path(file);
    std::error_code error;
    if (!fs::exists(path, error)) {
        reason = "no such file";
        return false;
    }
    if (fs::is_directory(path, error)) {
        reason = "it is a folder";
        return false;
    }
    FREE_IMAGE_FORMAT format = formatOf(path);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        reason = "not an image format that can be read";
        return false;
    }
    freeImageMessage.clear();
    Bitmap bitmap(decode(format, path));
    if (!bitmap) {
        reason = std::string("cannot decode it as ") + FreeImage_GetFormatFromFIF(format);
        if (!freeImageMessage.empty()) reason += " (" + freeImageMessage + ")";
        return false;
    }
    return toRgba(bitmap.get(), pixels, reason);
}

}  // namespace

bool ofLoadImage(ofPixels& pixels, const std::string& path) {
    const std::string file = ofToDataPath(path);
    ofPixels decoded;  // the caller's pixels stay untouched unless this succeeds
    std::string reason;
    if (!decodeFile(file, decoded, reason)) {
        ofLogWarning("ofImage") << "cannot load image \"" << file << "\": " << reason;
        return false;
    }
    pixels = std::move(decoded);
    return true;
}

bool ofImage::load(const std::string& path) {
    if (!ofLoadImage(pixels_, path)) {
        clear();
        return false;
    }
    pixelsChanged();
    return true;
}

void ofImage::clear() {
    pixels_.clear();
    pixelsChanged();
}

void ofImage::setPixelsChangedHook(PixelsChangedHook hook) { pixelsChangedHook() = hook; }

void ofImage::pixelsChanged() {
    if (PixelsChangedHook hook = pixelsChangedHook()) hook(*this);
}
