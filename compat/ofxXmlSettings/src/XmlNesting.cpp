#include "XmlNesting.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Each helper below takes the position where TinyXML's matching step starts
// and gives the position where it ends, or null where TinyXML gives up (the
// scan then ends too). A position at the text's NUL also ends the scan.
// White space and letters are classified as TinyXML classifies them.

namespace xmlnesting {
namespace {

using Byte = unsigned char;

Byte at(const char* p, int i = 0) {
    return static_cast<Byte>(p[i]);
}

// How many bytes TinyXML takes for a character that starts with this byte.
// Continuation bytes and bytes that cannot start a sequence take one.
int utf8Length(Byte c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

// ASCII is classified alike in every locale; only bytes above it are left
// to the locale, as TinyXML leaves them.
bool isSpace(char c) {
    const Byte b = static_cast<Byte>(c);
    if (b < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return std::isspace(b) != 0;
}

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Every byte from 127 up counts as a letter.
bool isNameStart(char c) {
    return static_cast<Byte>(c) >= 127 || isAsciiAlpha(c) || c == '_';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

bool startsWith(const char* p, const char* prefix) {
    for (; *prefix; ++p, ++prefix)
        if (*p != *prefix) return false;
    return true;
}

// prefix in lower case ASCII.
bool startsWithAnyCase(const char* p, const char* prefix) {
    for (; *prefix; ++p, ++prefix)
        if ((isAsciiAlpha(*p) ? (*p | 0x20) : *p) != *prefix) return false;
    return true;
}

// White space, and the three-byte UTF-8 sequences that TinyXML skips as if
// they were white space (the byte-order mark and two non-characters).
const char* skipSpace(const char* p) {
    for (;;) {
        while (*p == ' ') ++p;
        const char c = *p;
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            ++p;
        } else if (at(p) < 0x80) {
            break;
        } else if (at(p) == 0xEF && ((at(p, 1) == 0xBB && at(p, 2) == 0xBF) ||
                                     (at(p, 1) == 0xBF && (at(p, 2) == 0xBE || at(p, 2) == 0xBF)))) {
            p += 3;
        } else if (isSpace(c)) {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

const char* skipName(const char* p) {
    while (*p && isNameChar(*p)) ++p;
    return p;
}

// A numeric character reference runs to the first ';' after it, provided
// everything between, read backwards, is digits up to an 'x' (hexadecimal)
// or the '#' (decimal); otherwise TinyXML gives up. Named references and a
// lone '&' take their bytes one by one here: none of them holds a byte that
// ends a text, so the positions come out the same.
const char* skipReference(const char* p) {
    if (p[1] != '#' || !p[2]) return p + 1;
    const bool hex = p[2] == 'x';
    if (hex && !p[3]) return nullptr;
    const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
    if (!semicolon) return nullptr;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
        const bool digit = (*q >= '0' && *q <= '9') ||
                           (hex && ((*q >= 'a' && *q <= 'f') || (*q >= 'A' && *q <= 'F')));
        if (!digit) return nullptr;
    }
    return semicolon + 1;
}

// Text up to and past `end`; null when the text runs out first or right
// after it. A character is one byte, a reference up to its ';', or a UTF-8
// lead byte with the bytes it announces; the condensing read of element text
// steps over white space byte by byte (white space above 127 only exists in
// some 8-bit locales). The lead byte may carry the step past the text's NUL,
// into the padding the caller provides.
template <std::size_t N>
const char* skipText(const char* p, const char (&end)[N], bool condensed) {
    constexpr std::size_t endLength = N - 1;
    if (condensed) p = skipSpace(p);
    for (;;) {
        while (at(p) < 0x80 && *p > '&' && *p != *end) ++p;  // the common run of plain ASCII
        const char c = *p;
        if (!c || (c == *end && startsWith(p, end))) break;
        if (at(p) < 0x80)
            p = c == '&' ? skipReference(p) : p + 1;
        else
            p += condensed && isSpace(c) ? 1 : utf8Length(at(p));
        if (!p) return nullptr;
    }
    if (*p) p += endLength;
    return *p ? p : nullptr;
}

// name = value, the value quoted with either quote or bare up to white
// space, '/' or '>' (a quote inside a bare value is an error).
const char* skipAttribute(const char* p) {
    p = skipSpace(p);
    if (!*p || !isNameStart(*p)) return nullptr;
    p = skipSpace(skipName(p));
    if (*p != '=') return nullptr;
    p = skipSpace(p + 1);
    if (!*p) return nullptr;
    if (*p == '"') return skipText(p + 1, "\"", false);
    if (*p == '\'') return skipText(p + 1, "'", false);
    for (; *p && !isSpace(*p) && *p != '/' && *p != '>'; ++p)
        if (*p == '"' || *p == '\'') return nullptr;
    return p;
}

// From after "<?xml" to past its '>': the version, encoding and standalone
// pseudo-attributes are read as attributes, anything else word by word.
const char* skipDeclaration(const char* p) {
    while (*p) {
        if (*p == '>') return p + 1;
        p = skipSpace(p);
        if (startsWithAnyCase(p, "version") || startsWithAnyCase(p, "encoding") ||
            startsWithAnyCase(p, "standalone")) {
            p = skipAttribute(p);
            if (!p) return nullptr;
        } else {
            while (*p && *p != '>' && !isSpace(*p)) ++p;
        }
    }
    return nullptr;
}

enum class Tag { Open, SelfClosed, Broken };

// From after the '<' of a start tag to past its '>'.
Tag skipStartTag(const char*& p) {
    p = skipSpace(p);
    if (!*p || !isNameStart(*p)) return Tag::Broken;
    p = skipName(p);
    while (*p) {
        p = skipSpace(p);
        if (*p == '/') {
            if (p[1] != '>') return Tag::Broken;
            p += 2;
            return Tag::SelfClosed;
        }
        if (*p == '>') {
            ++p;
            return Tag::Open;
        }
        p = skipAttribute(p);
        if (!p || !*p) return Tag::Broken;
    }
    return Tag::Broken;
}

}  // namespace

std::size_t maxDepth(const char* p) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    p = skipSpace(p);
    while (*p) {
        if (*p != '<') {
            // Outside every element, text ends the document.
            if (depth == 0) break;
            p = skipText(p, "<", true);
            if (!p) break;
            --p;  // back onto the '<'
        } else if (depth > 0 && startsWith(p, "</")) {
            p = skipSpace(skipName(p + 2));
            if (*p != '>') break;
            ++p;
            --depth;
        } else if (startsWithAnyCase(p, "<?xml")) {
            p = skipDeclaration(p + 5);
        } else if (startsWith(p, "<!--")) {
            // Comments end at the first "-->", byte by byte.
            const char* end = std::strstr(p + 4, "-->");
            p = end ? end + 3 : p + std::strlen(p);
        } else if (startsWith(p, "<![CDATA[")) {
            const char* end = std::strstr(p + 9, "]]>");
            if (!end) break;
            p = end[3] ? end + 3 : nullptr;
        } else if (isNameStart(p[1])) {
            deepest = std::max(deepest, ++depth);
            ++p;
            const Tag tag = skipStartTag(p);
            if (tag == Tag::Broken) break;
            if (tag == Tag::SelfClosed) --depth;
        } else {
            // "<!DOCTYPE", other "<?" instructions, a stray '<': up to the first '>'.
            const char* end = std::strchr(p + 1, '>');
            p = end ? end + 1 : p + std::strlen(p);
        }
        if (!p) break;
        p = skipSpace(p);
    }
    return deepest;
}

}  // namespace xmlnesting
