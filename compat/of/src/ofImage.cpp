// The GL-free part of ofImage: decoding files into RGBA pixels with FreeImage.
#include "ofImage.h"

// Before FreeImage.h, which otherwise stands in its own types for Windows'.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <FreeImage.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "ofLog.h"
#include "ofUtils.h"

namespace fs = std::filesystem;

namespace {

ofImage::PixelsChangedHook& pixelsChangedHook() {
    static ofImage::PixelsChangedHook hook = nullptr;
    return hook;
}

ofImage::LargestSideHook& largestSideHook() {
    static ofImage::LargestSideHook hook = nullptr;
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

// The file is opened here and handed to FreeImage as a stream, so that what
// is decoded is the very file that was checked. Only a regular file is read:
// a device such as /dev/zero never ends, and opening a FIFO by name waits for
// a writer that may never come. The name is looked at before it is opened,
// so that no device is opened at all, and the open file again after, opened
// without waiting, in case another file took the name meanwhile.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

#ifdef _WIN32
File openRegularFile(const fs::path& path, std::string& reason) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        reason = "no such file";
        return nullptr;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        reason = "it is a folder";
        return nullptr;
    }
    HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = "it cannot be opened";
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        reason = "it is a device or a pipe, not a regular file";
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        reason = "it cannot be opened";
        return nullptr;
    }
    File file(_fdopen(fd, "rb"));
    if (!file) {
        _close(fd);
        reason = "it cannot be opened";
    }
    return file;
}
FREE_IMAGE_FORMAT formatFromName(const fs::path& file) {
    return FreeImage_GetFIFFromFilenameU(file.c_str());
}
#else
const char* notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISFIFO(mode)) return "it is a pipe, not a regular file";
    return "it is not a regular file";
}
File openRegularFile(const fs::path& path, std::string& reason) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        reason = errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = notRegular(st.st_mode);
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = notRegular(st.st_mode);
        ::close(fd);
        return nullptr;
    }
    File file(::fdopen(fd, "rb"));
    if (!file) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}
// Some formats (TGA) have no signature and are known by their extension only.
FREE_IMAGE_FORMAT formatFromName(const fs::path& file) {
    return FreeImage_GetFIFFromFilename(file.c_str());
}
#endif

unsigned DLL_CALLCONV readFile(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV writeNothing(void*, unsigned, unsigned, fi_handle) {
    return 0;
}
int DLL_CALLCONV seekFile(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV tellFile(fi_handle handle) {
    return std::ftell(static_cast<FILE*>(handle));
}
FreeImageIO fileIo{readFile, writeNothing, seekFile, tellFile};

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

void bgraToRgba(const Bgra* in, unsigned char* out, unsigned width) {
    for (unsigned x = 0; x < width; ++x, out += 4) {
        out[0] = in[x].bytes[FI_RGBA_RED];
        out[1] = in[x].bytes[FI_RGBA_GREEN];
        out[2] = in[x].bytes[FI_RGBA_BLUE];
        out[3] = in[x].bytes[FI_RGBA_ALPHA];
    }
}

// A standard bitmap of any depth, one row at a time through a 32-bit row in
// FreeImage's byte order (BGRA on little-endian builds), as
// FreeImage_ConvertTo32Bits converts, palette transparency included, but
// without a whole converted copy of the picture beside the decoded one.
bool copyBitmap(FIBITMAP* bitmap, ofPixels& pixels) {
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const int w = static_cast<int>(width);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    const bool transparent = FreeImage_IsTransparent(bitmap) != FALSE;
    BYTE* table = FreeImage_GetTransparencyTable(bitmap);
    const int count = static_cast<int>(FreeImage_GetTransparencyCount(bitmap));
    const bool is565 = FreeImage_GetRedMask(bitmap) == FI16_565_RED_MASK &&
                       FreeImage_GetGreenMask(bitmap) == FI16_565_GREEN_MASK &&
                       FreeImage_GetBlueMask(bitmap) == FI16_565_BLUE_MASK;
    if (bpp <= 8 && !palette) return false;
    std::vector<Bgra> row(bpp == 32 ? 0 : width);
    BYTE* line = reinterpret_cast<BYTE*>(row.data());
    for (unsigned y = 0; y < height; ++y) {
        BYTE* in = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        switch (bpp) {
            case 32:
                line = in;
                break;
            case 24:
                FreeImage_ConvertLine24To32(line, in, w);
                break;
            case 16:
                if (is565)
                    FreeImage_ConvertLine16To32_565(line, in, w);
                else
                    FreeImage_ConvertLine16To32_555(line, in, w);
                break;
            case 8:
                if (transparent)
                    FreeImage_ConvertLine8To32MapTransparency(line, in, w, palette, table, count);
                else
                    FreeImage_ConvertLine8To32(line, in, w, palette);
                break;
            case 4:
                if (transparent)
                    FreeImage_ConvertLine4To32MapTransparency(line, in, w, palette, table, count);
                else
                    FreeImage_ConvertLine4To32(line, in, w, palette);
                break;
            case 1:
                if (transparent)
                    FreeImage_ConvertLine1To32MapTransparency(line, in, w, palette, table, count);
                else
                    FreeImage_ConvertLine1To32(line, in, w, palette);
                break;
            default:
                return false;
        }
        // FreeImage rows run bottom to top; ours top to bottom.
        bgraToRgba(reinterpret_cast<const Bgra*>(line),
                   pixels.getData() + std::size_t(height - 1 - y) * width * 4, width);
    }
    return true;
}

// Whatever the bitmap holds, as 8-bit RGBA. False with a reason if it cannot.
bool toRgba(FIBITMAP* bitmap, ofPixels& pixels, std::string& reason) {
    if (!FreeImage_HasPixels(bitmap) || FreeImage_GetWidth(bitmap) == 0 || FreeImage_GetHeight(bitmap) == 0) {
        reason = "the file holds no pixels";
        return false;
    }
    pixels.allocate(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), 4);
    switch (FreeImage_GetImageType(bitmap)) {
        case FIT_BITMAP:
            // Palettes (with their transparency), grey, 16-bit 555/565, 24-
            // and 32-bit.
            if (copyBitmap(bitmap, pixels)) return true;
            break;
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
            if (standard && copyBitmap(standard.get(), pixels)) return true;
            break;
        }
    }
    pixels.clear();
    reason = "its pixel type cannot be converted to RGBA";
    return false;
}

// A picture larger than a texture may be could not be drawn, and decoding it
// could take gigabytes (a 30000 x 30000 picture is 3.6 GB as RGBA): it is
// refused on the size its header gives, before any pixel is decoded.
bool fitsTexture(unsigned width, unsigned height, std::string& reason) {
    const ofImage::LargestSideHook hook = largestSideHook();
    const std::size_t largest = hook ? hook() : 0;
    if (largest == 0 || (width <= largest && height <= largest)) return true;
    reason = std::to_string(width) + " x " + std::to_string(height) +
             " pixels is larger than the largest texture, " + std::to_string(largest) + " x " +
             std::to_string(largest);
    return false;
}

bool decodeFile(const std::string& file, ofPixels& pixels, std::string& reason) {
    initialiseFreeImage();
    const fs::path path = fs::u8path(file);
    File stream = openRegularFile(path, reason);
    if (!stream) return false;
    FILE* handle = stream.get();
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&fileIo, handle, 0);
    if (format == FIF_UNKNOWN) format = formatFromName(path);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        reason = "not an image format that can be read";
        return false;
    }
    freeImageMessage.clear();
    const auto cannotDecode = [&] {
        reason = std::string("cannot decode it as ") + FreeImage_GetFormatFromFIF(format);
        if (!freeImageMessage.empty()) reason += " (" + freeImageMessage + ")";
        return false;
    };
    if (FreeImage_FIFSupportsNoPixels(format)) {
        std::rewind(handle);
        Bitmap header(FreeImage_LoadFromHandle(format, &fileIo, handle, FIF_LOAD_NOPIXELS));
        if (!header) return cannotDecode();
        if (!fitsTexture(FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()), reason))
            return false;
    }
    std::rewind(handle);
    Bitmap bitmap(FreeImage_LoadFromHandle(format, &fileIo, handle, 0));
    stream.reset();
    if (!bitmap) return cannotDecode();
    // Formats whose header cannot be read alone are checked once decoded.
    if (!fitsTexture(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get()), reason))
        return false;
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

void ofImage::setLargestSideHook(LargestSideHook hook) {
    largestSideHook() = hook;
}

void ofImage::pixelsChanged() {
    if (PixelsChangedHook hook = pixelsChangedHook()) hook(*this);
}
