// The nesting scan must see the text exactly as TinyXML parses it: checked
// here against TinyXML itself on many small texts made of the pieces where
// the two could disagree.
#include "XmlNesting.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The depth of the elements that TinyXML built. After an error the partial
// tree stays in the document: the levels TinyXML went through before it gave
// up.
size_t treeDepth(const TiXmlNode* node) {
    size_t deepest = 0;
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (c->ToElement()) deepest = std::max(deepest, treeDepth(c));
    return node->ToElement() ? deepest + 1 : deepest;
}

TEST(XmlNesting, AgreesWithTinyXml) {
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b x='1'>", "</b >", "<a/>", "<b y=\"2\" />", "<a z=v>", "<a z=v/>", "<_1.-:>",
        "<!--", "-->", "<![CDATA[", "]]>", "<?xml version='>'?>", "<?XML encoding=\">\" x>", "<?pi",
        "<!DOCTYPE", ">", "/", "/>", "\"", "'", "=", " ", "\n", "t", "&#x", "x1;", "&#", "#2;", ";",
        "&amp;", "&lt;", "&", "<", "</", "\xE0", "\xC3", "\xF0", "\xC3\xA9", "\xEF\xBB\xBF",
        "\xEF\xBF\xBE", std::string(1, '\0'), "<a b='", "<a b=\"", "</a", "<\xC3\xA9>", "</\xC3\xA9>",
    };
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(1, 40);
    int parsed = 0;
    for (int round = 0; round < 30000; ++round) {
        std::string text = round % 2 ? "<r>" : "";
        const int n = count(random);
        for (int i = 0; i < n; ++i) text += pieces[pick(random)];
        if (round % 3 == 0) text += "</r>";
        text.append(4, '\0');  // the padding TinyXML needs and the scan expects

        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        const size_t tiny = treeDepth(&doc);
        const size_t scanned = xmlnesting::maxDepth(text.c_str());
        SCOPED_TRACE(testing::PrintToString(text));
        if (doc.Error()) {
            ASSERT_GE(scanned, tiny);
        } else {
            ASSERT_EQ(scanned, tiny);
            ++parsed;
        }
    }
    EXPECT_GT(parsed, 3000);  // the pieces must make enough well-formed texts to compare
}

// Every byte before "<a/>", one, two or three bytes apart: a lead byte
// hides as many of the bytes after it as it announces.
TEST(XmlNesting, StepsThroughEveryByteAsTinyXmlDoes) {
    for (int c = 1; c < 256; ++c) {
        for (const char* gap : {"", "x", "xy"}) {
            std::string text = "<r>t" + std::string(1, static_cast<char>(c)) + gap + "<a/>t</r>";
            text.append(4, '\0');
            TiXmlDocument doc;
            doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
            SCOPED_TRACE(testing::PrintToString(text));
            if (doc.Error())
                EXPECT_GE(xmlnesting::maxDepth(text.c_str()), treeDepth(&doc));
            else
                EXPECT_EQ(xmlnesting::maxDepth(text.c_str()), treeDepth(&doc));
        }
    }
}

}  // namespace
