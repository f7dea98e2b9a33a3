/*
 * Renders and measures UTF-8 text with FreeType, caching each code point's bitmap in a growing
 * RGBA atlas per loaded face. load() opens a Face at a size and DPI, trying the requested file and
 * then fallback fonts. Copies of ofTrueTypeFont share one Face, its glyph cache and its scratch
 * mesh. The layout() template walks a string for both getStringBoundingBox() and drawString(), so
 * measuring and drawing place glyphs identically, and fittingLength() repeats its pen arithmetic
 * for one line. Glyphs are rasterised lazily on first use, and the atlas texture is uploaded again
 * only after glyphs were added.
 */
#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "glContext.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofTexture.h"
#include "ofUtils.h"

namespace {

// Used by load() when its dpi argument is not positive; setGlobalDpi() keeps it positive.
int globalDpi = 96;

// Tried in order when the requested file cannot be read.
const char* const kSystemFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDataFallback = "fonts/kit-sans.ttf";

// One FreeType library for the process, kept alive by every face that uses
// it, so that fonts destroyed at exit (static themes) still find it.
std::shared_ptr<FT_LibraryRec_> library() {
    // Built once on first call. If initialisation fails, the null pointer is cached too, so every
    // later open() reports FreeType unavailable. The deleter runs only after the last face holding
    // a copy is gone.
    static std::shared_ptr<FT_LibraryRec_> lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            ofLogError("ofTrueTypeFont") << "FreeType could not be initialised";
            return std::shared_ptr<FT_LibraryRec_>();
        }
        return std::shared_ptr<FT_LibraryRec_>(l, [](FT_Library p) { FT_Done_FreeType(p); });
    }();
    return lib;
}

// Decodes one code point from UTF-8 at `i`, advancing it; an invalid or cut
// sequence yields U+FFFD and skips one byte.
std::uint32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    std::uint32_t cp = 0, min = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // For example, "é" is 0xC3 0xA9: the lead byte gives extra 1 and cp 0x03, and the loop makes
    // (0x03 << 6) | 0x29 = 0xE9.
    for (int k = 1; k <= extra; ++k) {
        // Stops at the end of the string or at any byte not of the form 10xxxxxx.
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms such as 0xC0 0x80, which decodes to 0, below min 0x80. Also rejects
    // values past U+10FFFF and UTF-16 surrogates. Advancing one byte lets the next byte start a
    // fresh attempt.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

// A face at one size with its glyphs and their atlas.
class ofTrueTypeFont::Face {
public:
    // Metrics are whole pixels after dividing FreeType's 26.6 values by 64. atlasX and atlasY mean
    // something only when inAtlas is set.
    struct Glyph {
        float advance = 0;
        int left = 0, top = 0;  // bitmap offset from the pen: right, up
        int width = 0, height = 0;
        int atlasX = 0, atlasY = 0;
        bool inAtlas = false;
    };

    ~Face() {
        if (face_) FT_Done_Face(face_);
    }

    // Empty string on success, else the reason.
    std::string open(const std::string& path, int size, int dpi, bool antialiased) {
        // Holding a copy of the library pointer keeps FreeType alive as long as this face, even
        // after the static in library() is destroyed.
        lib_ = library();
        if (!lib_) return "FreeType is not available";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return "no such file";
        if (FT_New_Face(lib_.get(), path.c_str(), 0, &face_) != 0) {
            face_ = nullptr;
            return "not a font file FreeType can read";
        }
        // FreeType takes the size in 26.6 fixed point, so size 12 becomes 768.
        if (FT_Set_Char_Size(face_, size * 64, size * 64, static_cast<FT_UInt>(dpi), static_cast<FT_UInt>(dpi)) != 0)
            return "the font has no size " + std::to_string(size);
        antialiased_ = antialiased;
        const FT_Size_Metrics& m = face_->size->metrics;
        ascender_ = static_cast<float>(m.ascender) / 64;
        descender_ = static_cast<float>(m.descender) / 64;
        // The line height is rounded to whole pixels, while ascender and descender keep their
        // fractions.
        lineHeight_ = std::round(static_cast<float>(m.height) / 64);
        kerning_ = FT_HAS_KERNING(face_);
        return {};
    }

    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineHeight() const { return lineHeight_; }

    const Glyph& glyph(std::uint32_t cp) {
        auto found = glyphs_.find(cp);
        if (found != glyphs_.end()) return found->second;
        // Inserted before loading, so a code point that fails to load is cached as an empty glyph
        // and never retried. References stay valid as the map grows, since unordered_map does not
        // move its elements.
        Glyph& g = glyphs_[cp];
        const FT_UInt index = FT_Get_Char_Index(face_, cp);
        // Monochrome mode yields 1-bit bitmaps, which place() expands to alpha 0 or 255.
        const FT_Int32 flags =
            FT_LOAD_RENDER | (antialiased_ ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
        if (FT_Load_Glyph(face_, index, flags) != 0) return g;  // nothing to draw; no advance
        const FT_GlyphSlot slot = face_->glyph;
        g.advance = static_cast<float>(slot->advance.x) / 64;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        if (g.width > 0 && g.height > 0) place(g, slot->bitmap);
        return g;
    }

    float kerning(std::uint32_t previous, std::uint32_t cp) const {
        // previous 0 marks a line start or a tab, where no pair adjustment applies.
        if (!kerning_ || previous == 0) return 0;
        FT_Vector k{0, 0};
        if (FT_Get_Kerning(face_, FT_Get_Char_Index(face_, previous), FT_Get_Char_Index(face_, cp),
                           FT_KERNING_DEFAULT, &k) != 0)
            return 0;
        return static_cast<float>(k.x) / 64;
    }

    // Uploads the atlas when glyphs were added since the last upload.
    const ofTexture& texture() {
        // loadData() reallocates when atlasHeight_ differs from the texture's height, so a grown
        // atlas gets new storage, not a partial upload.
        if (dirty_ || !texture_.isAllocated()) {
            texture_.loadData(pixels_.data(), kAtlasWidth, atlasHeight_, GL_RGBA);
            dirty_ = false;
        }
        return texture_;
    }
    int atlasHeight() const { return atlasHeight_; }
    // The fixed width keeps horizontal texel positions stable; only the height grows.
    static constexpr int kAtlasWidth = 1024;

    // Scratch for drawString, kept so that drawing allocates nothing.
    ofMesh mesh;

private:
    // Heights double 128, 256, … 8192, so the atlas is at most 1024 by 8192 RGBA pixels, 32 MiB.
    static constexpr int kMaxAtlasHeight = 8192;

    // Shelf packing, one pixel of space around each glyph so that linear
    // filtering never picks up a neighbour.
    void place(Glyph& g, const FT_Bitmap& bitmap) {
        // Glyphs wider than the atlas less its two border pixels keep inAtlas false. They still
        // advance the pen but draw nothing.
        if (g.width + 2 > kAtlasWidth) return;
        // A glyph that overflows the shelf starts a new one below the current shelf's tallest
        // glyph, plus one pixel of gap.
        if (shelfX_ + g.width + 1 > kAtlasWidth) {
            shelfY_ += shelfHeight_ + 1;
            shelfX_ = 1;
            shelfHeight_ = 0;
        }
        while (shelfY_ + g.height + 1 > atlasHeight_) {
            if (atlasHeight_ * 2 > kMaxAtlasHeight) {
                if (!fullReported_)
                    ofLogWarning("ofTrueTypeFont") << "glyph atlas full; further glyphs are not drawn";
                fullReported_ = true;
                return;
            }
            atlasHeight_ = atlasHeight_ == 0 ? 128 : atlasHeight_ * 2;
            // White everywhere; the glyphs live in the alpha channel, so the
            // current colour tints them.
            pixels_.resize(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(atlasHeight_) * 4, 0);
            // Every zero-alpha pixel, new or old, gets white RGB. Glyph writes touch only alpha,
            // so every pixel stays white.
            for (size_t p = 0; p < pixels_.size(); p += 4)
                if (pixels_[p + 3] == 0) pixels_[p] = pixels_[p + 1] = pixels_[p + 2] = 255;
        }
        g.atlasX = shelfX_;
        g.atlasY = shelfY_;
        for (int row = 0; row < g.height; ++row) {
            // Rows are stepped by pitch, not width, because FreeType's pitch can exceed the width
            // and can be negative for bottom-up bitmaps.
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            unsigned char* dst = pixels_.data() + (static_cast<size_t>(g.atlasY + row) * kAtlasWidth + g.atlasX) * 4;
            for (int col = 0; col < g.width; ++col) {
                // Mono bitmaps hold eight pixels per byte, most significant bit first: column 10
                // is bit 5 of byte 1.
                const unsigned char a = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                            ? ((src[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0)
                                            : src[col];
                dst[col * 4 + 3] = a;
            }
        }
        g.inAtlas = true;
        shelfX_ += g.width + 1;
        shelfHeight_ = std::max(shelfHeight_, g.height);
        dirty_ = true;
    }

    // Keeps the library alive while face_ exists; the destructor body's FT_Done_Face runs before
    // members are destroyed.
    std::shared_ptr<FT_LibraryRec_> lib_;
    FT_Face face_ = nullptr;
    bool antialiased_ = true;
    bool kerning_ = false;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    std::vector<unsigned char> pixels_;
    int atlasHeight_ = 0;
    // Starting at 1 gives the first glyph a one-pixel border above and to the left too.
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    // Starts true so the first texture() call uploads.
    bool dirty_ = true;
    bool fullReported_ = false;
    ofTexture texture_;
};

ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;
// Copies share the Face through the shared pointer, including its glyph cache, atlas and scratch
// mesh.
ofTrueTypeFont::ofTrueTypeFont(const ofTrueTypeFont&) = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(const ofTrueTypeFont&) = default;
ofTrueTypeFont::ofTrueTypeFont(ofTrueTypeFont&&) noexcept = default;
ofTrueTypeFont& ofTrueTypeFont::operator=(ofTrueTypeFont&&) noexcept = default;

void ofTrueTypeFont::setGlobalDpi(int dpi) { globalDpi = dpi > 0 ? dpi : 96; }

bool ofTrueTypeFont::load(const std::string& filename, int fontSize, bool antialiased, bool, bool, float, int dpi) {
    // Everything is reset first, so a failed load leaves no earlier face in use.
    face_.reset();
    path_.clear();
    size_ = fontSize;
    dpi_ = dpi > 0 ? dpi : globalDpi;
    lineHeight_ = 0;
    if (fontSize <= 0) {
        ofLogWarning("ofTrueTypeFont") << "could not load font \"" << filename << "\": size " << fontSize
                                       << " is not positive";
        return false;
    }
    // A face replaces face_ only after it opened fully, so failed attempts leave face_ null.
    auto tryOpen = [&](const std::string& path, std::string& reason) {
        auto face = std::make_shared<Face>();
        reason = face->open(path, fontSize, dpi_, antialiased);
        if (!reason.empty()) return false;
        face_ = std::move(face);
        path_ = path;
        lineHeight_ = face_->lineHeight();
        return true;
    };
    const std::string resolved = ofToDataPath(filename);
    std::string reason;
    if (tryOpen(resolved, reason)) return true;
    // Only the first fallback that opens is used, and the requested file's reason is the one
    // reported. A fallback equal to resolved is skipped, so a failed file is not opened twice.
    // Success here still returns false, while isLoaded() reports true and text draws in the
    // fallback.
    for (const std::string& fallback : {std::string(kSystemFallback), ofToDataPath(kDataFallback, true)}) {
        std::string ignored;
        if (fallback != resolved && tryOpen(fallback, ignored)) {
            ofLogWarning("ofTrueTypeFont") << "could not load font \"" << resolved << "\" (" << reason
                                           << "); using \"" << fallback << "\" instead";
            return false;
        }
    }
    ofLogWarning("ofTrueTypeFont") << "could not load font \"" << resolved << "\" (" << reason
                                   << ") nor any fallback font; text will not be drawn";
    return false;
}

bool ofTrueTypeFont::isLoaded() const { return face_ != nullptr; }

float ofTrueTypeFont::getAscenderHeight() const { return face_ ? face_->ascender() : 0; }
float ofTrueTypeFont::getDescenderHeight() const { return face_ ? face_->descender() : 0; }
// Rasterises and caches the space glyph on first call.
float ofTrueTypeFont::getSpaceSize() const { return face_ ? face_->glyph(' ').advance : 0; }

namespace {

// Walks the glyphs of a string as drawString lays them out, calling
// f(glyph, x, y) with the top-left corner of each glyph's bitmap.
template <class FaceT, class F>
void layout(FaceT& face, std::string_view s, float x, float y, float lineHeight, F&& f, float* widest) {
    // The pen keeps fractions between glyphs and only each drawn corner is rounded, so bitmaps
    // land on whole pixels without drift. maxPen tracks the farthest advance over all lines.
    float pen = x, baseline = y, maxPen = x;
    std::uint32_t previous = 0;
    for (size_t i = 0; i < s.size();) {
        const std::uint32_t cp = nextCodePoint(s, i);
        // Returns the pen to x, moves the baseline down one line and resets kerning.
        if (cp == '\n') {
            pen = x;
            baseline += lineHeight;
            previous = 0;
            continue;
        }
        // Carriage returns are skipped without resetting previous, so kerning still spans them.
        if (cp == '\r') continue;
        if (cp == '\t') {
            pen += 4 * face.glyph(' ').advance;
            maxPen = std::max(maxPen, pen);
            previous = 0;
            continue;
        }
        pen += face.kerning(previous, cp);
        const auto& g = face.glyph(cp);
        if (g.width > 0 && g.height > 0)
            f(g, std::round(pen) + static_cast<float>(g.left), std::round(baseline) - static_cast<float>(g.top));
        pen += g.advance;
        maxPen = std::max(maxPen, pen);
        previous = cp;
    }
    if (widest) *widest = maxPen - x;
}

}  // namespace

ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& utf8, float x, float y) const {
    if (!face_ || utf8.empty()) return ofRectangle(x, y, 0, 0);
    bool any = false;
    // top and bottom are taken from the first inked glyph, because starting at 0 would stretch the
    // box to y 0. right starts at x and widest widens it, so trailing spaces count in the width.
    float left = x, top = 0, bottom = 0, right = x;
    float widest = 0;
    layout(
        *face_, utf8, x, y, lineHeight_,
        [&](const Face::Glyph& g, float gx, float gy) {
            const float gr = gx + static_cast<float>(g.width), gb = gy + static_cast<float>(g.height);
            if (!any) {
                top = gy, bottom = gb;
            }
            left = std::min(left, gx);
            right = std::max(right, gr);
            top = std::min(top, gy);
            bottom = std::max(bottom, gb);
            any = true;
        },
        &widest);
    right = std::max(right, x + widest);
    // A string of only spaces or tabs gets a box of its advance width and zero height at (x, y).
    if (!any) return ofRectangle(x, y, widest, 0);
    return ofRectangle(left, top, right - left, bottom - top);
}

std::size_t ofTrueTypeFont::fittingLength(std::string_view utf8, float width) const {
    if (!face_) return 0;
    Face& face = *face_;
    // As layout() walks a line, stopping at the first glyph that would end
    // past the width, by its advance or by its ink.
    float pen = 0;
    std::uint32_t previous = 0;
    // A byte offset just after the last code point that fitted, so a multi-byte character is never
    // split; it is 0 when even the first does not fit.
    std::size_t fits = 0;
    for (size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = nextCodePoint(utf8, i);
        if (cp == '\n') break;
        if (cp == '\r') {
            // A carriage return takes no width, so it always fits.
            fits = i;
            continue;
        }
        float end = 0;
        if (cp == '\t') {
            pen += 4 * face.glyph(' ').advance;
            end = pen;
            previous = 0;
        } else {
            pen += face.kerning(previous, cp);
            const auto& g = face.glyph(cp);
            const float ink =
                g.width > 0 && g.height > 0 ? std::round(pen) + static_cast<float>(g.left + g.width) : 0;
            pen += g.advance;
            end = std::max(pen, ink);
            previous = cp;
        }
        if (end > width) break;
        fits = i;
    }
    return fits;
}

// Includes advances, so trailing spaces add width, while stringHeight spans inked pixels only.
float ofTrueTypeFont::stringWidth(const std::string& utf8) const { return getStringBoundingBox(utf8, 0, 0).width; }

float ofTrueTypeFont::stringHeight(const std::string& utf8) const {
    return getStringBoundingBox(utf8, 0, 0).height;
}

void ofTrueTypeFont::drawString(const std::string& utf8, float x, float y) const {
    if (!face_ || utf8.empty()) return;
    ofGLProgrammableRenderer* renderer = ofgl::requireRenderer("ofTrueTypeFont::drawString");
    if (!renderer) return;
    Face& face = *face_;
    ofMesh& mesh = face.mesh;
    // The mesh belongs to the shared Face, so it is cleared and refilled on every call.
    mesh.clear();
    mesh.setMode(OF_PRIMITIVE_TRIANGLES);
    std::vector<glm::vec3>& v = mesh.getVertices();
    std::vector<glm::vec2>& t = mesh.getTexCoords();
    // Texture coordinates in atlas pixels first: the atlas may grow while
    // the string is laid out.
    layout(
        face, utf8, x, y, lineHeight_,
        [&](const Face::Glyph& g, float gx, float gy) {
            // Glyphs that did not fit the atlas are skipped; the pen has still moved past them.
            if (!g.inAtlas) return;
            const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
            const float u = static_cast<float>(g.atlasX), s = static_cast<float>(g.atlasY);
            const glm::vec3 corners[4] = {{gx, gy, 0}, {gx + w, gy, 0}, {gx + w, gy + h, 0}, {gx, gy + h, 0}};
            const glm::vec2 texels[4] = {{u, s}, {u + w, s}, {u + w, s + h}, {u, s + h}};
            // Two triangles per glyph, 0-1-2 and 0-2-3, because OF_PRIMITIVE_TRIANGLES needs six
            // vertices per quad.
            for (int k : {0, 1, 2, 0, 2, 3}) {
                v.push_back(corners[k]);
                t.push_back(texels[k]);
            }
        },
        nullptr);
    if (v.empty()) return;
    // Normalises against the final atlas height: a glyph at row 100 of a 256-row atlas gets v
    // 100/256 = 0.390625.
    const glm::vec2 scale(1.0f / static_cast<float>(Face::kAtlasWidth), 1.0f / static_cast<float>(face.atlasHeight()));
    for (glm::vec2& tc : t) tc *= scale;
    // texture() uploads any glyphs added during this layout before binding.
    const ofTexture& atlas = face.texture();
    atlas.bind(0);
    renderer->draw(mesh, OF_MESH_FILL);
    atlas.unbind(0);
}
