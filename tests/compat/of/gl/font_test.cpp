// Fonts on FreeType: metrics, the ink of drawn strings against their
// bounding boxes (ASCII and Japanese), the atlas growing, fallbacks.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"
#include "ofUtils.h"

namespace {

const char* const kJapanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語

class GlFontTest : public BlackWindowTest {
protected:
    GlFontTest() : BlackWindowTest(400, 300, ZB_DATA_DIR) {}

    // The box around every pixel that is not black, or an empty one.
    static ofRectangle inkBox(int w = 400, int h = 300) {
        std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        int left = w, right = -1, top = h, bottom = -1;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                const unsigned char* c = &p[(static_cast<size_t>(row) * w + x) * 4];
                if (c[0] + c[1] + c[2] == 0) continue;
                const int y = h - 1 - row;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        if (right < 0) return {};
        return ofRectangle(left, top, right - left + 1, bottom - top + 1);
    }

    static std::vector<unsigned char> readWindow(int w = 400, int h = 300) {
        std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
};

TEST_F(GlFontTest, DrawnInkFillsTheBoundingBoxAtTheBaseline) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("fonts/mplus-1c-medium.ttf", 24));
    EXPECT_TRUE(font.isLoaded());
    EXPECT_EQ(font.getSize(), 24);
    EXPECT_GT(font.getAscenderHeight(), 20);
    EXPECT_LT(font.getDescenderHeight(), -3);
    EXPECT_GE(font.getLineHeight(), 32);  // 24 points at 96 dpi are 32 pixels per em

    for (const std::string& text : {std::string("Hg"), std::string(kJapanese), std::string("a b\nc")}) {
        SCOPED_TRACE(text);
        startFrame(window);
        ofSetColor(255, 0, 0);
        font.drawString(text, 50, 100);
        const ofRectangle box = font.getStringBoundingBox(text, 50, 100);
        const ofRectangle ink = inkBox();
        // The box starts at the pen; the ink a bearing to its right.
        EXPECT_GE(ink.getLeft(), box.getLeft());
        EXPECT_LE(ink.getLeft(), box.getLeft() + 5);
        EXPECT_NEAR(ink.getTop(), box.getTop(), 1);
        EXPECT_NEAR(ink.getBottom(), box.getBottom(), 1);
        EXPECT_LE(ink.getRight(), box.getRight() + 1);
        EXPECT_GT(ink.width, 15);
        EXPECT_LT(box.getTop(), 100);  // the baseline is below the top of the ink
        EXPECT_EQ(font.stringWidth(text), box.width);
        EXPECT_EQ(font.stringHeight(text), box.height);
        const Rgba centre = windowPixel(static_cast<int>(ink.getCenter().x), static_cast<int>(ink.getCenter().y));
        EXPECT_EQ(centre.g + centre.b, 0);  // tinted by the current colour
    }
    // "g" hangs below the baseline; a second line starts a line height lower.
    EXPECT_GT(font.getStringBoundingBox("g", 0, 0).getBottom(), 2);
    EXPECT_NEAR(font.getStringBoundingBox("a\nc", 0, 0).getBottom(), font.getLineHeight(), 2);
    EXPECT_GT(font.stringWidth("ab"), font.stringWidth("a"));
    EXPECT_GT(font.stringWidth(std::string("a") + kJapanese), font.stringWidth("a"));
    EXPECT_EQ(font.getStringBoundingBox("", 7, 8), ofRectangle(7, 8, 0, 0));
    EXPECT_GT(font.stringWidth("a  "), font.stringWidth("a"));  // spaces advance
}

TEST_F(GlFontTest, ManyGlyphsGrowTheAtlasAndEarlierOnesStillDraw) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("fonts/mplus-1c-medium.ttf", 40));
    ofSetColor(255);
    font.drawString("H", 50, 100);
    const ofRectangle before = inkBox();
    const std::vector<unsigned char> pixelsBefore = readWindow();
    // The glyph itself, not a smear of the atlas: a stem lit from top to
    // bottom, and the gap between the stems dark above the bar.
    ASSERT_GT(before.height, 25);
    const int stem = static_cast<int>(before.x) + 3;
    for (int y = static_cast<int>(before.getTop()) + 1; y < static_cast<int>(before.getBottom()) - 1; ++y)
        EXPECT_GT(windowPixel(stem, y).r, 200) << "stem at y " << y;
    EXPECT_EQ(windowPixel(static_cast<int>(before.getCenter().x), static_cast<int>(before.getTop()) + 3).r, 0);
    // Some 800 kanji at 53 pixels per em: many atlas rows beyond the first.
    std::string many;
    for (char32_t cp = 0x4E00; cp < 0x4E00 + 800; ++cp) {
        many += static_cast<char>(0xE0 | (cp >> 12));
        many += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (cp & 0x3F));
    }
    font.drawString(many, 0, -500);  // off the window
    startFrame(window);
    font.drawString("H", 50, 100);
    EXPECT_EQ(inkBox(), before);
    EXPECT_TRUE(readWindow() == pixelsBefore);
}

// What fits a width: every glyph whole, by its advance and its ink, up to
// the first line break; nothing after the first glyph that does not fit is
// read, however long the text (the text below ends in a page that cannot be
// read at all).
TEST_F(GlFontTest, FittingLengthCountsTheGlyphsThatFitAndReadsNoFurther) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("fonts/mplus-1c-medium.ttf", 24));
    for (const std::string& text :
         {std::string("Hello, world"), std::string(kJapanese) + "ab", std::string("a\tb c")}) {
        SCOPED_TRACE(text);
        for (std::size_t k = 1; k <= text.size(); ++k) {
            if (k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
            const float width = font.stringWidth(text.substr(0, k));
            EXPECT_EQ(font.fittingLength(text, width), k) << "width " << width;
            EXPECT_LT(font.fittingLength(text, width - 0.5f), k);
        }
    }
    EXPECT_EQ(font.fittingLength("abc", 0), 0u);
    EXPECT_EQ(font.fittingLength("", 100), 0u);
    EXPECT_EQ(font.fittingLength("ab\ncd", 1e6f), 2u);
    EXPECT_EQ(ofTrueTypeFont().fittingLength("abc", 100), 0u);

    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* bytes = static_cast<char*>(mapped);
    std::fill(bytes, bytes + page, 'w');
    ASSERT_EQ(mprotect(bytes + page, page, PROT_NONE), 0);
    const std::string_view endless(bytes, 8u << 20);  // runs on past the readable page
    const std::size_t fits = font.fittingLength(endless, 200);
    EXPECT_EQ(fits, font.fittingLength(std::string(bytes, page), 200));
    EXPECT_GT(fits, 3u);
    munmap(mapped, 2 * page);
}

TEST_F(GlFontTest, BadUtf8AndEmptyFontsDrawSafely) {
    ofTrueTypeFont none;
    EXPECT_FALSE(none.isLoaded());
    none.drawString("abc", 50, 100);
    EXPECT_EQ(inkBox(), ofRectangle());
    EXPECT_EQ(none.getStringBoundingBox("abc", 3, 4), ofRectangle(3, 4, 0, 0));

    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("fonts/kit-sans.ttf", 12));
    for (const std::string& bad : {std::string("\xFF\xFE"), std::string("a\xE6\x97"), std::string("\xC0\x80"),
                                  std::string("\xED\xA0\x80")}) {
        font.drawString(bad, 10, 50);
        EXPECT_GE(font.stringWidth(bad), 0);
    }
}

TEST_F(GlFontTest, AMissingOrUnreadableFileWarnsAndFallsBack) {
    for (const std::string& file : {std::string("fonts/no-such-font.ttf"), std::string("softedge.frag")}) {
        SCOPED_TRACE(file);
        LogCapture log;
        ofTrueTypeFont font;
        EXPECT_FALSE(font.load(file, 16));
        const auto warnings = log.messages(OF_LOG_WARNING, "ofTrueTypeFont");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(ofToDataPath(file)), std::string::npos) << warnings[0];
        EXPECT_TRUE(font.isLoaded());
        startFrame(window);
        font.drawString("Fallback", 20, 50);
        EXPECT_GT(inkBox().width, 20);
    }
}

}  // namespace
