#include "ofxXmlSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

std::string print(ofxXmlSettings& xml) {
    std::string text;
    xml.copyXmlToString(text);
    return text;
}

// The tree that the mapping writer builds, in miniature: appended tags,
// attributes set on them by index, text elements inside.
TEST(OfxXmlSettings, PrintsBuiltTreeExactlyAndReadsItBack) {
    const std::string quoted = "say \"hi\"";
    const std::string escaped = "a&b<c>d'e";
    const std::string controls = "line1\nline2\ttab\rcr";
    const std::string utf8 = "Gr\u00fc\u00dfe \u2713";  // UTF-8 bytes in a narrow literal

    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<root version=\"1.0.0\"></root>"));
    ASSERT_TRUE(xml.pushTag("root"));
    ASSERT_EQ(xml.addTag("list"), 0);
    ASSERT_TRUE(xml.pushTag("list", 0));
    EXPECT_EQ(xml.addTag("item"), 0);
    EXPECT_EQ(xml.setAttribute("item", "id", std::string("old"), 0), 0);
    EXPECT_EQ(xml.setAttribute("item", "n", 5, 0), 0);
    EXPECT_EQ(xml.setAttribute("item", "q", quoted, 0), 0);
    EXPECT_EQ(xml.setAttribute("item", "id", escaped, 0), 0);  // replaced where it stands
    EXPECT_EQ(xml.addTag("item"), 1);
    EXPECT_EQ(xml.setAttribute("item", "label", controls, 1), 1);
    EXPECT_EQ(xml.setAttribute("item", "utf", utf8, 1), 1);
    ASSERT_TRUE(xml.pushTag("item", 1));
    EXPECT_EQ(xml.addValue("type", std::string("quad")), 0);
    EXPECT_EQ(xml.addValue("flip", 2), 0);
    EXPECT_EQ(xml.addValue("r", static_cast<double>(0.2f)), 0);
    EXPECT_EQ(xml.addValue("r", escaped + controls), 1);
    EXPECT_EQ(xml.popTag(), 2);
    EXPECT_EQ(xml.popTag(), 1);
    EXPECT_EQ(xml.addTag("empty"), 0);
    EXPECT_EQ(xml.setAttribute("made", "k", std::string("v"), 3), 0);  // no such element: appended
    EXPECT_EQ(xml.popTag(), 0);

    const std::string expected =
        "<root version=\"1.0.0\">\n"
        "    <list>\n"
        "        \n"
        "        <item id=\"a&amp;b&lt;c&gt;d&apos;e\" n=\"5\" q='say &quot;hi&quot;'></item>\n"
        "        <item label=\"line1&#x0A;line2&#x09;tab&#x0D;cr\" utf=\"Gr\u00fc\u00dfe \u2713\">\n"
        "            \n"
        "            <type>quad</type>\n"
        "            <flip>2</flip>\n"
        "            <r>0.200000003</r>\n"
        "            <r>a&amp;b&lt;c&gt;d&apos;eline1&#x0A;line2&#x09;tab&#x0D;cr</r>\n"
        "        </item>\n"
        "    </list>\n"
        "    <empty></empty>\n"
        "    <made k=\"v\"></made>\n"
        "</root>\n";
    const std::string text = print(xml);
    EXPECT_EQ(text, expected);

    ofxXmlSettings back;
    ASSERT_TRUE(back.loadFromBuffer(text));
    ASSERT_TRUE(back.pushTag("root"));
    ASSERT_TRUE(back.pushTag("list"));
    EXPECT_EQ(back.getNumTags("item"), 2);
    EXPECT_EQ(back.getAttribute("item", "id", ""), escaped);
    EXPECT_EQ(back.getAttribute("item", "n", 0), 5);
    EXPECT_EQ(back.getAttribute("item", "q", ""), quoted);
    EXPECT_EQ(back.getAttribute("item", "label", "", 1), controls);
    EXPECT_EQ(back.getAttribute("item", "utf", "", 1), utf8);
    ASSERT_TRUE(back.pushTag("item", 1));
    EXPECT_EQ(back.getValue("type", ""), "quad");
    EXPECT_EQ(back.getValue("flip", 0), 2);
    EXPECT_EQ(static_cast<float>(back.getValue("r", 0.0)), 0.2f);
    EXPECT_EQ(back.getValue("r", "", 1), escaped + controls);
}

// Restores the C locale however the test ends.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : ok_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ScopedLocale() { std::setlocale(LC_ALL, "C"); }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

class OfxXmlSettingsNumbers : public testing::TestWithParam<const char*> {};

TEST_P(OfxXmlSettingsNumbers, WrittenAndReadInTheCLocale) {
    ScopedLocale locale(GetParam());
    if (!locale.ok()) GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    EXPECT_STREQ(std::localeconv()->decimal_point, std::strcmp(GetParam(), "C") == 0 ? "." : ",");

    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<r/>"));
    ASSERT_TRUE(xml.pushTag("r"));

    const struct {
        double value;
        const char* text;
    } reals[] = {
        {830.0, "830.000000000"},
        {static_cast<double>(0.2f), "0.200000003"},
        {-1.5, "-1.500000000"},
        {0.0, "0.000000000"},
        {1e-10, "0.000000000"},
        {1234567.25, "1234567.250000000"},
        {1e20, "100000000000000000000.000000000"},
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.text);
        xml.setAttribute("e", "a", c.value);
        EXPECT_EQ(xml.getAttribute("e", "a", ""), c.text);
        xml.setValue("e", c.value);
        EXPECT_EQ(xml.getValue("e", ""), c.text);
    }
    const struct {
        int value;
        const char* text;
    } integers[] = {{0, "0"}, {-42, "-42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : integers) {
        SCOPED_TRACE(c.text);
        xml.setAttribute("e", "a", c.value);
        EXPECT_EQ(xml.getAttribute("e", "a", ""), c.text);
        xml.setValue("e", c.value);
        EXPECT_EQ(xml.getValue("e", ""), c.text);
    }

    const int di = -99;
    const double dd = -9.5;
    const struct {
        const char* text;
        int asInt;
        double asDouble;
    } reads[] = {
        {"12.7", 12, 12.7},
        {" 7", 7, 7},
        {"\t\n 8", 8, 8},
        {"+3", 3, 3},
        {"-4x", -4, -4},
        {"0.5", 0, 0.5},
        {"0,5", 0, 0},
        {".5", di, 0.5},
        {"1e3", 1, 1000},
        {"abc", di, dd},
        {"", di, dd},
        {"+", di, dd},
        {"+-3", di, dd},
        {"- 3", di, dd},
        {"-2147483648", INT_MIN, -2147483648.0},
        {"2147483648", di, 2147483648.0},
        {"99999999999", di, 99999999999.0},
        {"nan", di, dd},
        {"inf", di, dd},
        {"-inf", di, dd},
        {"1e999", 1, dd},
        {"1e-999", 1, dd},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        xml.setAttribute("e", "a", std::string(c.text));
        EXPECT_EQ(xml.getAttribute("e", "a", di), c.asInt);
        EXPECT_EQ(xml.getAttribute("e", "a", dd), c.asDouble);
        xml.setValue("e", std::string(c.text));
        EXPECT_EQ(xml.getValue("e", di), c.asInt);
        EXPECT_EQ(xml.getValue("e", dd), c.asDouble);
    }
    EXPECT_EQ(xml.getNumTags("e"), 1);
}

// de_DE writes "0,2" through printf and streams; the program sets the user's
// locale at start-up.
INSTANTIATE_TEST_SUITE_P(Locales, OfxXmlSettingsNumbers, testing::Values("C", "de_DE.UTF-8"));

TEST(OfxXmlSettings, LoadFromBuffer) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        std::string text;
        bool ok;
        std::string printed;
    } cases[] = {
        {"<a/>", true, "<a />\n"},
        {bom + "<a x=\"\xC3\xA9\"/>", true, "<a x=\"\xC3\xA9\" />\n"},
        {"<a x=\"&#xE9;\"/>", true, "<a x=\"\xC3\xA9\" />\n"},  // references decode to UTF-8
        {"", false, ""},
        {" \n", false, ""},
        {"not xml", false, ""},
        {"<a>", false, ""},
        {"<a></b>", false, ""},
        {"<", false, ""},
        {"<!-- no element -->", false, ""},
        {bom, false, ""},
        {bom + "<", false, ""},
        // Texts ending inside a UTF-8 sequence make TinyXML read past the
        // terminator it was given; long enough to live on the heap, where
        // valgrind sees the overrun (ASan does not look inside TinyXML).
        {bom + "<mapping-element>\xF0", false, ""},
        {bom + "<mapping-element>\xE2\x80", false, ""},
        {"<mapping-element name=\"\xF0", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        ofxXmlSettings xml;
        ASSERT_TRUE(xml.loadFromBuffer("<old/>"));
        ASSERT_TRUE(xml.pushTag("old"));
        LogCapture log;
        EXPECT_EQ(xml.loadFromBuffer(c.text), c.ok);
        EXPECT_EQ(xml.getPushLevel(), 0);
        EXPECT_EQ(print(xml), c.printed);
        EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), c.ok ? 0u : 1u);
    }
}

// A byte that is not part of well-formed UTF-8 stands for itself wherever it
// is: in an attribute value or name, in text, in an element name, right
// before a quote, an entity or the end of the text. It is printed as it
// stands and read back so, however often the text goes round.
TEST(OfxXmlSettings, BytesThatAreNotUtf8ReadBackAsTheyStand) {
    const std::string values[] = {
        "x\xe9\"q",       "\xe9&b",         "caf\xe9 &amp; x", "\xe9<>'\xe9", "\xe9",
        "end\xc3",        "\xc3\xa9\xe9",   "\x80\xbf\xff\xfe", "\xed\xa0\x80", "\xc0\xaf",
        "\xed\xb3\xa9",   "\xf4\x90\x80\x80", "\xe9\n\t\r",       "caf\xc3\xa9",  "&#x41;\xe9",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        ofxXmlSettings xml;
        ASSERT_TRUE(xml.loadFromBuffer("<root></root>"));
        ASSERT_TRUE(xml.pushTag("root"));
        xml.setAttribute("item", "path", value, 0);
        xml.setAttribute("item", "n\xe9", value, 0);
        xml.addValue("text", value);
        xml.addTag("tag\xe9");
        // Read, printed, read and printed again: the same values each time,
        // and no layer of escaping added by going round.
        std::string text = print(xml);
        for (int round = 0; round < 2; ++round) {
            ofxXmlSettings back;
            LogCapture log;
            ASSERT_TRUE(back.loadFromBuffer(text));
            EXPECT_TRUE(log.entries().empty());
            ASSERT_TRUE(back.pushTag("root"));
            EXPECT_EQ(back.getAttribute("item", "path", std::string()), value);
            EXPECT_EQ(back.getAttribute("item", "n\xe9", std::string()), value);
            EXPECT_EQ(back.getValue("text", std::string()), value);
            EXPECT_TRUE(back.tagExists("tag\xe9"));
            const std::string again = print(back);
            if (round == 1) EXPECT_EQ(again, text);
            text = again;
        }
    }
    // Hand-written: an entity right after such a byte is read as an entity.
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<a p=\"caf\xe9 &amp; x\" q='\xe9&quot;'>\xe9&lt;</a>"));
    EXPECT_EQ(xml.getAttribute("a", "p", std::string()), "caf\xe9 & x");
    EXPECT_EQ(xml.getAttribute("a", "q", std::string()), "\xe9\"");
    EXPECT_EQ(xml.getValue("a", std::string()), "\xe9<");
}

TEST(OfxXmlSettings, NavigatesByNameAndIndex) {
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<r><s n='0'/><t/><s n='1'><u>in1</u></s><s n='2'/></r>"));
    EXPECT_EQ(xml.getPushLevel(), 0);
    EXPECT_EQ(xml.getNumTags("r"), 1);
    EXPECT_EQ(xml.getNumTags("s"), 0);  // only children of the current element count
    ASSERT_TRUE(xml.pushTag("r"));
    EXPECT_EQ(xml.getPushLevel(), 1);
    EXPECT_EQ(xml.getNumTags("s"), 3);
    EXPECT_EQ(xml.getNumTags("S"), 0);
    EXPECT_EQ(xml.getNumTags("u"), 0);
    EXPECT_TRUE(xml.tagExists("s", 2));
    EXPECT_FALSE(xml.tagExists("s", 3));
    EXPECT_FALSE(xml.tagExists("s", -1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(xml.getAttribute("s", "n", -1, i), i);
    EXPECT_EQ(xml.getAttribute("s", "n", -1, 3), -1);
    EXPECT_EQ(xml.getAttribute("s", "missing", "dflt", 0), "dflt");

    ASSERT_TRUE(xml.pushTag("s", 1));
    EXPECT_EQ(xml.getPushLevel(), 2);
    EXPECT_EQ(xml.getValue("u", ""), "in1");
    EXPECT_EQ(xml.popTag(), 1);
    EXPECT_EQ(xml.popTag(), 0);
    EXPECT_EQ(xml.popTag(), 0);
    EXPECT_TRUE(xml.pushTag("r"));

    LogCapture log;
    EXPECT_FALSE(xml.pushTag("missing"));
    EXPECT_FALSE(xml.pushTag("s", 3));
    EXPECT_FALSE(xml.pushTag("s", -1));
    EXPECT_EQ(xml.getPushLevel(), 1);
    EXPECT_EQ(xml.getNumTags("s"), 3);  // still inside r
    ASSERT_EQ(log.entries().size(), 3u);
    for (const LogCapture::Entry& e : log.entries()) {
        EXPECT_EQ(e.level, OF_LOG_ERROR);
        EXPECT_EQ(e.module, "ofxXmlSettings");
    }
    EXPECT_NE(log.entries()[0].message.find("missing"), std::string::npos);
}

TEST(OfxXmlSettings, SetValueCreatesThenReplaces) {
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<prefs></prefs>"));
    ASSERT_TRUE(xml.pushTag("prefs"));
    EXPECT_EQ(xml.getValue("path", "none"), "none");
    EXPECT_EQ(xml.setValue("path", std::string("old")), 0);
    EXPECT_EQ(xml.setValue("flag", 1), 0);
    EXPECT_EQ(xml.setValue("path", std::string("C:\\maps\\a.zbm")), 0);
    EXPECT_EQ(xml.getNumTags("path"), 1);
    EXPECT_EQ(xml.getValue("path", ""), "C:\\maps\\a.zbm");
    EXPECT_EQ(xml.setValue("flag", 0, 5), 1);  // there is no sixth: appended
    EXPECT_EQ(xml.addValue("flag", 7), 2);
    EXPECT_EQ(xml.setValue("flag", 3, 2), 2);
    EXPECT_EQ(xml.addTag("box"), 0);
    EXPECT_EQ(xml.getValue("box", "none"), "none");  // the empty text of addTag reads as none
    EXPECT_EQ(xml.setValue("box", 2.5), 0);
    EXPECT_EQ(xml.popTag(), 0);
    EXPECT_EQ(print(xml),
              "<prefs>\n"
              "    <path>C:\\maps\\a.zbm</path>\n"
              "    <flag>1</flag>\n"
              "    <flag>0</flag>\n"
              "    <flag>3</flag>\n"
              "    <box>2.500000000</box>\n"
              "</prefs>\n");

    // An element with children but no text gets its text without losing them.
    ASSERT_TRUE(xml.loadFromBuffer("<p><q/></p>"));
    EXPECT_EQ(xml.setValue("p", std::string("x")), 0);
    EXPECT_EQ(xml.getValue("p", ""), "x");
    ASSERT_TRUE(xml.pushTag("p"));
    EXPECT_TRUE(xml.tagExists("q"));
}

}  // namespace

// Lookups resume from the last child found; any order of indexes, mixed
// with entering other elements and appending, must still find the right one.
TEST(OfxXmlSettings, IndexesInAnyOrderFindTheRightChild) {
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<root></root>"));
    ASSERT_TRUE(xml.pushTag("root"));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(xml.addTag("item"), i);
        xml.setAttribute("item", "n", i, i);
        if (i % 7 == 0) xml.addTag("other");  // namesakes need not be adjacent
        xml.pushTag("item", i);
        xml.addValue("inner", i);
        xml.popTag();
    }
    const int order[] = {39, 0, 20, 21, 5, 5, 38, 1, 39, 17};
    for (int which : order) {
        EXPECT_EQ(xml.getAttribute("item", "n", -1, which), which);
        ASSERT_TRUE(xml.pushTag("item", which));
        EXPECT_EQ(xml.getValue("inner", -1), which);
        xml.popTag();
        EXPECT_EQ(xml.setAttribute("item", "m", which, which), which);
    }
    EXPECT_EQ(xml.getNumTags("item"), 40);
    EXPECT_EQ(xml.getAttribute("item", "n", -1, 40), -1);
    EXPECT_EQ(xml.addTag("item"), 40);
    EXPECT_EQ(xml.getAttribute("item", "m", -1, 17), 17);
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Elements nested `levels` deep inside a root, so `levels` + 1 in all.
std::string nested(int levels, const std::string& open = "<a>", const std::string& close = "</a>") {
    return "<root>" + repeat(open, levels) + repeat(close, levels) + "</root>";
}

// TinyXML parses one level of stack per level of elements: deep text must be
// refused before it reaches it, and markup that only looks deep must not be.
TEST(OfxXmlSettings, RefusesTextNestedTooDeeply) {
    const std::string deep = repeat("<a>", 100000);
    const struct {
        const char* what;
        std::string text;
        size_t depth;  // 0: accepted
    } cases[] = {
        {"100,000 levels", nested(99999), 100000},
        {"100,000 levels never closed", deep, 100000},
        {"the limit", nested(255), 0},
        {"one past the limit", nested(256), 257},
        {"one past the limit, self-closing innermost", "<root>" + repeat("<a>", 255) + "<b/>" + repeat("</a>", 255) + "</root>", 257},
        {"in a comment", "<root><!--" + deep + "--></root>", 0},
        {"in CDATA", "<root><![CDATA[" + deep + "]]></root>", 0},
        {"in an attribute value", "<root v=\"" + deep + "\" w='" + deep + "'/>", 0},
        {"in a declaration", "<?xml version=\"1.0\" encoding='" + deep + "'?><root/>", 0},
        {"flat self-closing elements", "<root>" + repeat("<a k=\"v\"/>", 100000) + "</root>", 0},
        {"flat closed elements", "<root>" + repeat("<a>t</a>\n", 100000) + "</root>", 0},
        // TinyXML reads a numeric character reference up to its ';', so what
        // looks like the start of a comment here is text, and the elements
        // after it are parsed.
        {"after a reference that swallows \"<!--\"", "<root>&#x<!--x1;" + deep + "--></root>", 100001},
        // A lead byte without the bytes it announces is a byte of its own:
        // it takes neither the "<!" of a comment nor a closing quote along.
        {"after a lone lead byte, a comment", "<root>\xE0<!--" + deep + "--></root>", 0},
        {"after a lone lead byte, a quote", "<root v=\"\xE0\" w='" + deep + "'/>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ofxXmlSettings xml;
        ASSERT_TRUE(xml.loadFromBuffer("<old/>"));
        ASSERT_TRUE(xml.pushTag("old"));
        LogCapture log;
        const bool loaded = xml.loadFromBuffer(c.text);
        if (c.depth == 0) {
            EXPECT_TRUE(loaded);
            EXPECT_TRUE(log.messages(OF_LOG_WARNING).empty());
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(xml.getPushLevel(), 0);
        EXPECT_EQ(print(xml), "");
        EXPECT_EQ(log.messages(OF_LOG_WARNING, "ofxXmlSettings"),
                  std::vector<std::string>{"loadFromBuffer(): elements nest " + std::to_string(c.depth) +
                                           " levels deep, more than the 256 levels this reader accepts"});
    }
}
