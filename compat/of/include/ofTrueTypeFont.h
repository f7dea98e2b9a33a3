// ofTrueTypeFont: text drawn from a TrueType or OpenType font, on FreeType.
//
// Provides:
//   ofTrueTypeFont: load(filename, fontSize, antialiased, fullCharacterSet,
//     makeContours, simplifyAmt, dpi), isLoaded(), getSize(), getDpi(),
//     getLineHeight(), setLineHeight(), getAscenderHeight(),
//     getDescenderHeight(), getSpaceSize(), stringWidth(), stringHeight(),
//     getStringBoundingBox(), drawString(); fittingLength(), which widgets
//     use to lay out only the start of a text that fits them
//   ofTrueTypeFont::setGlobalDpi(dpi)
// Leaves out: contours and shapes of the glyphs (drawStringAsShapes,
//   getCharacterAsPoints; makeContours and simplifyAmt are accepted and
//   ignored), letter spacing, font-texture access, right-to-left and complex
//   scripts (no shaping: one glyph per code point), kerning from OpenType
//   GPOS tables (the classic kern table is used), a fallback per missing
//   glyph.
//
// Loading: the file name goes through ofToDataPath, as images do. A size is
// in points at `dpi` dots per inch (0: the global dpi, 96 unless changed),
// so size 8 gives glyphs of about 10.7 pixels per em. A file that is missing
// or that FreeType cannot read logs one warning naming it; the font then
// falls back to DejaVu Sans (Debian's fonts-dejavu-core) or, failing that,
// "fonts/kit-sans.ttf" in the data folder, at the same size: load() returns
// false, yet isLoaded() is true and text is drawn in the fallback. Only when
// no font at all can be read is nothing drawn (another warning says so).
//
// Text is UTF-8; an invalid byte stands for U+FFFD. '\n' starts a new line
// getLineHeight() lower; '\t' advances four spaces. Glyphs are rasterised
// when a string first needs them, into an atlas texture that grows as
// needed (so any script the font covers works without preparing it), and
// uploaded to the GL at the next draw that finds new ones. Measuring needs no
// GL context; drawing needs a window current. drawString makes one draw call
// per string, in the current colour, matrices and blending: glyph positions
// are rounded to whole units so that text stays sharp when drawn at whole
// pixels.
//
// Coordinates: y grows downwards; drawString's y is the baseline of the
// first line. getStringBoundingBox gives the box of the ink (the glyphs'
// pixels) in y, and from x (or the leftmost ink) to the end of the widest
// line's advance in x; a string with no glyphs gives (x, y, 0, 0).
// getAscenderHeight is positive, getDescenderHeight negative, as in
// openFrameworks.
//
// Copies share the loaded face and its atlas (cheap to copy; the atlas is
// deleted with the last copy); the line height is each copy's own.
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ofRectangle.h"

class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&);
    ofTrueTypeFont& operator=(const ofTrueTypeFont&);
    ofTrueTypeFont(ofTrueTypeFont&&) noexcept;
    ofTrueTypeFont& operator=(ofTrueTypeFont&&) noexcept;

    bool load(const std::string& filename, int fontSize, bool antialiased = true, bool fullCharacterSet = true,
              bool makeContours = false, float simplifyAmt = 0.3f, int dpi = 0);
    bool isLoaded() const;
    int getSize() const { return size_; }
    int getDpi() const { return dpi_; }
    // The file that load() was given, resolved; the fallback's when it fell
    // back.
    const std::string& getFontPath() const { return path_; }

    float getLineHeight() const { return lineHeight_; }
    void setLineHeight(float height) { lineHeight_ = height; }
    float getAscenderHeight() const;
    float getDescenderHeight() const;
    float getSpaceSize() const;

    float stringWidth(const std::string& utf8) const;
    // How many bytes from the start of utf8 that drawString lays out within
    // `width` of the pen's start, each glyph whole (its advance and its ink):
    // the part of the first line that a box `width` wide shows. Stops at the
    // first line break, and reads nothing past the first glyph that does not
    // fit, so that it costs what fits however long the text is.
    std::size_t fittingLength(std::string_view utf8, float width) const;
    float stringHeight(const std::string& utf8) const;
    ofRectangle getStringBoundingBox(const std::string& utf8, float x, float y) const;
    void drawString(const std::string& utf8, float x, float y) const;

    static void setGlobalDpi(int dpi);

private:
    class Face;
    std::shared_ptr<Face> face_;
    std::string path_;
    int size_ = 0;
    int dpi_ = 0;
    float lineHeight_ = 0;
};
