/*
 * Builds tiny bitmaps with FreeImage in many pixel layouts and file formats, saves them to a
 * per-test folder, and loads them through ofImage. Each load must give four-channel RGBA with the
 * top row first. Per-coordinate value functions give every pixel and channel a distinct expected
 * value. Further tests cover path resolution through the data path root, failed loads that empty
 * the image and log one warning, refusal of pictures larger than the largest-side hook allows, and
 * a hook called on each change of pixels. The fixture resets the data path and both hooks after
 * every test.
 */
#include "ofImage.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ofUtils.h"

namespace fs = std::filesystem;

namespace {

// Odd width, so that FreeImage pads its rows; two rows, so that a flip shows.
constexpr unsigned kWidth = 3;
constexpr unsigned kHeight = 2;

// What the test images hold at (x, y), y = 0 being the top row.
unsigned char redAt(unsigned x, unsigned y) { return static_cast<unsigned char>(10 + 80 * x + 3 * y); }
// Per-channel formulas stay within 0 to 255 for x below 3 and y below 2, so there is no wrap. For
// example, at (2, 1): red 10+160+3=173, green 20+120+2=142, blue 5+150=155, alpha 255-80-100=75,
// grey 15+120+90=225.
unsigned char greenAt(unsigned x, unsigned y) { return static_cast<unsigned char>(20 + 120 * y + x); }
unsigned char blueAt(unsigned x, unsigned y) { return static_cast<unsigned char>(5 + 30 * (x + 3 * y)); }
unsigned char alphaAt(unsigned x, unsigned y) { return static_cast<unsigned char>(255 - 40 * x - 100 * y); }
unsigned char greyAt(unsigned x, unsigned y) { return static_cast<unsigned char>(15 + 60 * x + 90 * y); }
ofColor opaqueAt(unsigned x, unsigned y) { return ofColor(redAt(x, y), greenAt(x, y), blueAt(x, y)); }
ofColor translucentAt(unsigned x, unsigned y) {
    return ofColor(redAt(x, y), greenAt(x, y), blueAt(x, y), alphaAt(x, y));
}

// Four entries; index i carries the alpha at the same index in kPaletteAlpha.
const ofColor kPalette[4] = {ofColor(200, 0, 0), ofColor(0, 150, 0), ofColor(0, 0, 250), ofColor(90, 90, 30)};
// Includes half and fully transparent entries, so a loader that ignores the transparency table
// shows.
const BYTE kPaletteAlpha[4] = {255, 128, 0, 255};
// Traced over the image: the top row gives 0, 1, 2 and the bottom row gives 2, 3, 0, so every
// entry is used.
unsigned paletteIndexAt(unsigned x, unsigned y) { return (x + 2 * y) % 4; }
ofColor paletteColorAt(unsigned x, unsigned y) {
    unsigned i = paletteIndexAt(x, y);
    return ofColor(kPalette[i], kPaletteAlpha[i]);
}

// Lets Bitmap free FreeImage bitmaps with FreeImage_Unload when it goes out of scope.
struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// FreeImage rows run bottom to top.
BYTE* rowOf(FIBITMAP* bitmap, unsigned y) { return FreeImage_GetScanLine(bitmap, static_cast<int>(kHeight - 1 - y)); }

// Bytes are placed at FreeImage's own channel offsets (FI_RGBA_*), so the colours are right
// whatever the byte order.
Bitmap trueColor(unsigned bpp) {
    Bitmap bitmap(FreeImage_Allocate(kWidth, kHeight, static_cast<int>(bpp), FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                     FI_RGBA_BLUE_MASK));
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            // bpp / 8 gives 3 bytes per pixel at 24 bits and 4 at 32.
            BYTE* p = rowOf(bitmap.get(), y) + x * bpp / 8;
            p[FI_RGBA_RED] = redAt(x, y);
            p[FI_RGBA_GREEN] = greenAt(x, y);
            p[FI_RGBA_BLUE] = blueAt(x, y);
            if (bpp == 32) p[FI_RGBA_ALPHA] = alphaAt(x, y);
        }
    }
    return bitmap;
}

Bitmap grey8() {
    // 8-bit with a palette.
    Bitmap bitmap(FreeImage_Allocate(kWidth, kHeight, 8));
    RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
    // A ramp where index i is grey i, so each stored index equals its grey level.
    for (unsigned i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(i);
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x) rowOf(bitmap.get(), y)[x] = greyAt(x, y);
    return bitmap;
}

Bitmap paletted(unsigned bpp) {
    // At 4 bpp two pixels share a byte, so pixels are set through FreeImage_SetPixelIndex instead
    // of writing row bytes.
    Bitmap bitmap(FreeImage_Allocate(kWidth, kHeight, static_cast<int>(bpp)));
    RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
    for (unsigned i = 0; i < 4; ++i) {
        palette[i].rgbRed = kPalette[i].r;
        palette[i].rgbGreen = kPalette[i].g;
        palette[i].rgbBlue = kPalette[i].b;
    }
    BYTE alpha[4] = {kPaletteAlpha[0], kPaletteAlpha[1], kPaletteAlpha[2], kPaletteAlpha[3]};
    // Gives each of the four entries its alpha.
    FreeImage_SetTransparencyTable(bitmap.get(), alpha, 4);
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            BYTE index = static_cast<BYTE>(paletteIndexAt(x, y));
            // FreeImage_SetPixelIndex counts y from the bottom, hence the flip.
            FreeImage_SetPixelIndex(bitmap.get(), x, kHeight - 1 - y, &index);
        }
    }
    return bitmap;
}

// 16-bit samples with the 8-bit value in the high byte and 128 in the low
// one, so that a converter reading the wrong byte shows.
WORD wide(unsigned char value) { return static_cast<WORD>(value * 256 + 128); }

Bitmap grey16() {
    // One 16-bit unsigned sample per pixel.
    Bitmap bitmap(FreeImage_AllocateT(FIT_UINT16, kWidth, kHeight));
    for (unsigned y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<WORD*>(rowOf(bitmap.get(), y));
        for (unsigned x = 0; x < kWidth; ++x) row[x] = wide(greyAt(x, y));
    }
    return bitmap;
}

Bitmap color16(bool alpha) {
    Bitmap bitmap(FreeImage_AllocateT(alpha ? FIT_RGBA16 : FIT_RGB16, kWidth, kHeight));
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            // 4 WORDs per pixel with alpha, 3 without, in red, green, blue order.
            WORD* p = reinterpret_cast<WORD*>(rowOf(bitmap.get(), y)) + x * (alpha ? 4 : 3);
            p[0] = wide(redAt(x, y));
            p[1] = wide(greenAt(x, y));
            p[2] = wide(blueAt(x, y));
            if (alpha) p[3] = wide(alphaAt(x, y));
        }
    }
    return bitmap;
}

// Each test gets its own folder of images, and gives back the data path.
class OfImage : public ::testing::Test {
protected:
    void SetUp() override {
        // A function-local static, so FreeImage is initialised once per process however many tests
        // run.
        static const bool initialised = (FreeImage_Initialise(FALSE), true);
        (void)initialised;
        // A random number in the name keeps folders apart between tests and runs.
        dir_ = fs::temp_directory_path() / ("zb_ofimage_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        // Saved so TearDown can restore it after a test changes the root.
        root_ = ofGetDataPathRoot();
    }
    void TearDown() override {
        ofSetDataPathRoot(root_);
        ofEnableDataPath();
        // Clearing both hooks keeps a test's hook from reaching later tests.
        ofImage::setPixelsChangedHook(nullptr);
        ofImage::setLargestSideHook(nullptr);
        // The error_code form does not throw if removal fails.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void save(const Bitmap& bitmap, FREE_IMAGE_FORMAT format, const std::string& name) {
        ASSERT_TRUE(bitmap);
        // 0 asks for each format's default save options.
        ASSERT_TRUE(FreeImage_Save(format, bitmap.get(), path(name).c_str(), 0)) << name;
    }
    void writeBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readBytes(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    std::string root_;
};

TEST_F(OfImage, LoadsEveryLayoutAsRgbaTopRowFirst) {
    struct Case {
        std::string file;
        FREE_IMAGE_FORMAT format;
        std::function<Bitmap()> make;
        std::function<ofColor(unsigned, unsigned)> expected;
    };
    const auto grey = [](unsigned x, unsigned y) { return ofColor(greyAt(x, y)); };
    // Pairs each saved layout with the colour function its pixels must match once loaded.
    const Case cases[] = {
        {"rgb.png", FIF_PNG, [] { return trueColor(24); }, opaqueAt},
        {"rgba.png", FIF_PNG, [] { return trueColor(32); }, translucentAt},
        {"grey.png", FIF_PNG, grey8, grey},
        {"palette8.png", FIF_PNG, [] { return paletted(8); }, paletteColorAt},
        {"palette4.png", FIF_PNG, [] { return paletted(4); }, paletteColorAt},
        {"grey16.png", FIF_PNG, grey16, grey},
        {"rgb16.png", FIF_PNG, [] { return color16(false); }, opaqueAt},
        {"rgba16.png", FIF_PNG, [] { return color16(true); }, translucentAt},
        {"rgb.bmp", FIF_BMP, [] { return trueColor(24); }, opaqueAt},
        {"rgba.tga", FIF_TARGA, [] { return trueColor(32); }, translucentAt},
    };
    // Any log entry at all, of any level, fails the test.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        save(c.make(), c.format, c.file);
        ofImage image;
        ASSERT_TRUE(image.load(path(c.file)));
        ASSERT_TRUE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), float(kWidth));
        EXPECT_EQ(image.getHeight(), float(kHeight));
        const ofPixels& pixels = image.getPixels();
        ASSERT_EQ(pixels.getNumChannels(), 4u);
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x)
                EXPECT_EQ(pixels.getColor(x, y), c.expected(x, y)) << "at " << x << "," << y;
    }
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(OfImage, ResolvesThroughTheDataPath) {
    save(trueColor(24), FIF_PNG, "rgb.png");
    ofSetDataPathRoot(dir_.string());
    LogCapture log;
    ofImage image;
    // A relative name is looked up under the data path root.
    EXPECT_TRUE(image.load("rgb.png"));

    ofDisableDataPath();  // now relative to the current folder, where there is no such file
    EXPECT_FALSE(image.load("rgb.png"));
    // One warning for the failed load.
    EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), 1u);
    // An absolute path loads whether the data path is enabled or not.
    EXPECT_TRUE(image.load(path("rgb.png")));
}

TEST_F(OfImage, BrokenFileFailsWithOneWarningAndLeavesTheImageEmpty) {
    // A real PNG large enough that cutting it in half loses image data.
    Bitmap noise(FreeImage_Allocate(64, 64, 24));
    // A fixed seed makes the same noise, and so the same truncation, on every run.
    std::mt19937 random(7);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64 * 3; ++x) FreeImage_GetScanLine(noise.get(), int(y))[x] = BYTE(random());
    save(noise, FIF_PNG, "noise.png");
    std::string png = readBytes("noise.png");
    writeBytes("truncated.png", png.substr(0, png.size() / 2));
    writeBytes("empty.png", "");
    writeBytes("garbage.png", "this is not a picture\n");
    // Only the first 8 bytes of the PNG, where the signature sits.
    writeBytes("header-only.png", png.substr(0, 8));
    writeBytes("notes.txt", "hello\n");
    // A folder whose name looks like an image.
    fs::create_directory(dir_ / "folder.png");

    for (const char* name : {"missing.png", "empty.png", "garbage.png", "truncated.png", "header-only.png",
                             "notes.txt", "folder.png"}) {
        SCOPED_TRACE(name);
        ofImage image;
        // A good image is loaded first, so a failed load must actively empty it.
        ASSERT_TRUE(image.load(path("noise.png")));
        LogCapture log;
        EXPECT_FALSE(image.load(path(name)));
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0.f);
        EXPECT_EQ(image.getPixels().getData(), nullptr);
        // Exactly one entry: a warning from module "ofImage" that names the path.
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].level, OF_LOG_WARNING);
        EXPECT_EQ(log.entries()[0].module, "ofImage");
        EXPECT_NE(log.entries()[0].message.find(path(name)), std::string::npos) << log.entries()[0].message;
    }

    // ofLoadImage keeps the caller's pixels when it fails.
    LogCapture quiet;
    ofPixels pixels;
    // Fills pixels with 64 x 64 so that the failed load has something to keep.
    ASSERT_TRUE(ofLoadImage(pixels, path("noise.png")));
    EXPECT_FALSE(ofLoadImage(pixels, path("garbage.png")));
    EXPECT_EQ(pixels.getWidth(), 64u);
}

// A PNG with no pixel data, for a picture of any size: nothing of it can be
// decoded but its size.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The CRC that PNG stores after each chunk, computed bit by bit over the chunk's type and
    // data.
    const auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            c ^= byte;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    const auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // Chunk layout: big-endian data length, type, data, then the CRC over type and data.
    const auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(std::uint32_t(data.size())) + type + data + be32(crc(type + data));
    };
    // 8-bit RGB, deflate, no interlace.
    const std::string ihdr = be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    // One IDAT, an empty zlib stream, since readers look for the first.
    const std::string idat("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    // The PNG signature, then the chunks in the order IHDR, IDAT, IEND.
    return std::string("\x89PNG\r\n\x1a\n") + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

TEST_F(OfImage, APictureLargerThanATextureIsRefusedOnItsHeaderBeforeDecoding) {
    // Reports 8 as the largest texture side, so any picture wider or taller than 8 is refused.
    ofImage::setLargestSideHook([]() -> std::size_t { return 8; });
    const auto sized = [](unsigned w, unsigned h, int bpp) {
        return Bitmap(FreeImage_Allocate(int(w), int(h), bpp));
    };
    // Exactly 8 x 8 is accepted: the limit is inclusive.
    save(sized(8, 8, 24), FIF_PNG, "fits.png");
    save(sized(9, 2, 24), FIF_PNG, "wide.png");
    save(sized(2, 9, 8), FIF_GIF, "tall.gif");  // no header-only reading: checked once decoded
    // The size of the picture that took 9.8 GB to be refused: decoding it
    // would allocate gigabytes before finding that the pixels are missing.
    writeBytes("huge.png", pngHeaderOnly(30000, 30000));
    const struct {
        const char* file;
        const char* size;  // "" when it loads
    } cases[] = {
        {"fits.png", ""}, {"wide.png", "9 x 2"}, {"tall.gif", "2 x 9"}, {"huge.png", "30000 x 30000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        ofImage image;
        // An empty size string means the case must load without logging.
        if (!*c.size) {
            EXPECT_TRUE(image.load(path(c.file)));
            EXPECT_TRUE(log.entries().empty());
            continue;
        }
        EXPECT_FALSE(image.load(path(c.file)));
        EXPECT_FALSE(image.isAllocated());
        // The message gives width x height, then the limit as a square, for example "9 x 2 pixels
        // is larger than the largest texture, 8 x 8".
        EXPECT_EQ(log.messages(OF_LOG_WARNING, "ofImage"),
                  std::vector<std::string>{"cannot load image \"" + path(c.file) + "\": " + c.size +
                                           " pixels is larger than the largest texture, 8 x 8"});
    }
    // Without a limit (no GL part, or no context met yet) any size loads.
    ofImage::setLargestSideHook([]() -> std::size_t { return 0; });
    LogCapture quiet;
    ofImage image;
    EXPECT_TRUE(image.load(path("wide.png")));
}

TEST_F(OfImage, HookHearsEveryChangeOfPixels) {
    save(trueColor(24), FIF_PNG, "rgb.png");
    // Static so the lambda passed as a hook can reach it without capturing.
    static std::vector<bool> seen;  // isAllocated() at each call
    seen.clear();
    ofImage::setPixelsChangedHook([](ofImage& image) { seen.push_back(image.isAllocated()); });
    LogCapture quiet;
    ofImage image;
    image.load(path("rgb.png"));
    image.clear();
    image.load(path("rgb.png"));
    image.load(path("missing.png"));
    // Trace: load (allocated), clear (empty), load (allocated), then a failed load that empties
    // the image and still calls the hook.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
