// Identifiers and UTF-8/UTF-16 conversion.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "platform/platform.h"

namespace {

// Generates 4000 ids; each must match the lowercase 8-4-4-4-12 hex form and none may repeat, and
// ASSERT stops at the first bad one rather than reporting thousands.
TEST(PlatformUuid, ManyAreWellFormedAndDistinct) {
    // regex_match needs the whole id to match, so uppercase digits or extra characters around it
    // fail.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 4000; ++i) {
        std::string id = generateUuid();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        // insert's second is false when the id is already in the set.
        ASSERT_TRUE(seen.insert(id).second) << "repeated id " << id;
    }
}

// One case serves both directions, so utf16 holds the exact surrogate pairs toUtf8 must join and
// fromUtf8 must produce.
struct ValidText {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Text that converts both ways without loss. Includes the first and last code
// point of every UTF-8 length and a surrogate pair.
const ValidText kValid[] = {
    {"empty", "", u""},
    {"ascii", "Zobrel 1.0 /tmp/a.zbm", u"Zobrel 1.0 /tmp/a.zbm"},
    {"accents", "B\xC3\xBChne \xC3\xA9t\xC3\xA9", u"B\u00FChne \u00E9t\u00E9"},
    {"cjk", "\xE6\x98\xA0\xE5\x83\x8F", u"\u6620\u50CF"},
    {"emoji", "a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},
    {"length boundaries", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     u"\u007F\u0080\u07FF\u0800\uFFFF\xD800\xDC00\xDBFF\xDFFF"},
    {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

TEST(PlatformText, ValidTextRoundTrips) {
    for (const ValidText& c : kValid) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
        EXPECT_EQ(toUtf8(fromUtf8(c.utf8)), c.utf8);
        // toWide stops at the first NUL, fromUtf8 does not.
        std::u16string beforeNul = c.utf16.substr(0, c.utf16.find(u'\0'));
        EXPECT_EQ(toWide(c.utf8), beforeNul);
    }
}

// Bytes that start a valid sequence but are cut short give one U+FFFD ("\xC3\xC3\xA9": the first
// C3 becomes U+FFFD, then C3 A9 decodes to U+00E9), while overlong, surrogate and out-of-range
// forms give one U+FFFD per byte.
TEST(PlatformText, InvalidUtf8BecomesReplacementCharacters) {
    const struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"impossible byte", "\xFF", u"\uFFFD"},
        {"truncated at end", "a\xF0\x9F\x98", u"a\uFFFD"},
        {"truncated before ascii", "\xE6\x98x", u"\uFFFDx"},
        {"truncated before lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
        {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromUtf8(c.utf8), c.utf16);
        // None of these inputs holds a NUL, so toWide must agree with fromUtf8.
        EXPECT_EQ(toWide(c.utf8), c.utf16);
    }
}

// A surrogate without its partner becomes U+FFFD, the bytes in fffd; in "high before high" only
// the first D83D is alone, and the second pairs with DE00 into the four-byte U+1F600.
TEST(PlatformText, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"lone high", std::u16string(1, char16_t(0xD800)), fffd},
        {"high at end", u"a" + std::u16string(1, char16_t(0xD83D)), "a" + fffd},
        {"lone low", u"a" + std::u16string(1, char16_t(0xDC00)) + u"b", "a" + fffd + "b"},
        {"swapped pair", {char16_t(0xDE00), char16_t(0xD83D)}, fffd + fffd},
        {"high before high",
         {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         fffd + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
    }
}

}  // namespace
