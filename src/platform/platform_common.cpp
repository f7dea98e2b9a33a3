// Conversions that do not depend on the operating system: the text-mode line
// ends and a UTF-8/UTF-16 codec for backends without one of their own.
#include "platform/platform_internal.h"

#include "ofFileUtils.h"
#include "ofLog.h"
#include "platform/platform.h"

namespace platform_detail {

// A CR goes before every LF, whatever came before it, so "a\nb" becomes "a\r\nb". The reserve
// leaves room for one CR per 16 input bytes before the string has to grow.
std::string lfToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// A CR is dropped only when an LF follows it, so a lone CR, or one at the very end, stays. For
// example, "a\r\r\nb" becomes "a\r\nb".
std::string crLfToLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// A code point above U+FFFF becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives
// 0xD83D and 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Writes one to four bytes by size. Callers pass nothing above U+10FFFF, so a four-byte lead is at
// most 0xF4.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Reads all size bytes, embedded NULs included. Any byte that cannot start a sequence (a stray
// continuation byte, 0xC0, 0xC1, 0xF5 and above) becomes one U+FFFD.
std::u16string decodeUtf8(const char* data, std::size_t size) {
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    std::u16string out;
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        const unsigned lead = s[i++];
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            continue;
        }
        // The lead byte fixes the length and the allowed range of the first
        // continuation byte; narrowing that range is what rejects overlong
        // forms, encoded surrogates and values past U+10FFFF, so that a bad
        // sequence is cut where it first goes wrong and the rest is read anew.
        int need;
        char32_t cp;
        unsigned lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            continue;
        }
        int got = 0;
        // A byte outside lo..hi is not consumed, so the next pass reads it again as a new lead.
        // For example, E2 82 41 gives one U+FFFD and then 'A'. After the first byte, the range
        // widens back to 0x80..0xBF.
        while (got < need && i < size && s[i] >= lo && s[i] <= hi) {
            cp = (cp << 6) | (s[i] & 0x3F);
            ++i;
            ++got;
            lo = 0x80;
            hi = 0xBF;
        }
        // A sequence cut short, whether by the end of the input or by a bad byte, gives exactly
        // one U+FFFD, however many bytes it had.
        if (got < need)
            out.push_back(kReplacement);
        else
            appendUtf16(out, cp);
    }
    return out;
}

// A high surrogate followed by a low one is combined, and both units are consumed: D83D DE00 gives
// U+1F600 as four bytes. A lone low surrogate becomes U+FFFD, and so does a high one at the end or
// before any other unit.
std::string encodeUtf8(const char16_t* data, std::size_t size) {
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t u = data[i];
        char32_t cp = u;
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF && i + 1 < size && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (data[i + 1] - 0xDC00);
                ++i;
            } else {
                cp = kReplacement;
            }
        }
        appendUtf8(out, cp);
    }
    return out;
}

// Cuts the text to maxUnits units and then drops a trailing high surrogate so that no pair is
// split. The result can be one unit short of maxUnits, and a maxUnits of zero gives an empty
// string.
std::u16string clampUtf16(std::u16string text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return text;
    text.resize(maxUnits);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
    return text;
}

// bSuccess and fileName are set only for a non-empty path, so success holds exactly when there is
// a path.
ofFileDialogResult dialogResult(const std::string& path) {
    ofFileDialogResult result;
    result.filePath = path;
    if (!path.empty()) {
        result.bSuccess = true;
        result.fileName = ofFilePath::getFileName(path);
    }
    return result;
}

// Always returns false, so a reader can return its result straight after the warning. kind is
// placed after "it is" in the message.
bool refuseNotRegular(const std::string& path, const char* kind) {
    ofLogWarning() << "cannot read " << path << ": it is " << kind << ", not a regular file";
    return false;
}

// Also always returns false. The limit is shown in MiB by shifting right 20 bits, so 1 << 30
// prints as 1024.
bool refuseTooLarge(const std::string& path) {
    ofLogWarning() << "cannot read " << path << ": it is larger than " << (kLargestWholeFile >> 20)
                   << " MiB, far beyond any mapping or settings file";
    return false;
}

}  // namespace platform_detail
