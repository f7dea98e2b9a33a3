#include "ofUtils.h"

#include <chrono>
#include <limits>
#include <string_view>
#include <system_error>

namespace {

// Taken during static initialisation, i.e. before main runs.
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Where a stream extraction would start reading a number: after blanks and a
// lone '+', which from_chars does not accept itself.
std::string_view numberStart(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '+' && text[i + 1] != '-') ++i;
    return text.substr(i);
}

template <class Int>
Int parseInteger(const std::string& text) {
    std::string_view s = numberStart(text);
    Int value = 0;
    auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return s.front() == '-' ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    if (result.ec != std::errc()) return 0;
    return value;
}

// For a decimal number from_chars found out of range: whether it is too
// large (rather than too small) in magnitude.
bool overflows(std::string_view number) {
    std::size_t i = (!number.empty() && number[0] == '-') ? 1 : 0;
    long integerDigits = 0;  // significant digits before the point
    long fractionZeros = 0;  // zeros after the point before the first significant digit
    bool significant = false;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
        if (number[i] != '0') significant = true;
        if (significant) ++integerDigits;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
            if (number[i] != '0') significant = true;
            if (!significant) ++fractionZeros;
        }
    }
    long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        std::string_view e = number.substr(i + 1);
        if (!e.empty() && e[0] == '+') e.remove_prefix(1);
        auto result = std::from_chars(e.data(), e.data() + e.size(), exponent);
        if (result.ec == std::errc::result_out_of_range)
            exponent = e[0] == '-' ? std::numeric_limits<long>::min() / 2 : std::numeric_limits<long>::max() / 2;
    }
    // The value is about 10^(magnitude + exponent); the exponent was halved
    // when saturated, so the sum cannot overflow.
    long magnitude = integerDigits > 0 ? integerDigits : -fractionZeros;
    return magnitude + exponent > 0;
}

template <class Float>
Float parseFloating(const std::string& text) {
    std::string_view s = numberStart(text);
    Float value = 0;
    auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        bool negative = s.front() == '-';
        Float limit = overflows(s.substr(0, result.ptr - s.data())) ? std::numeric_limits<Float>::max() : 0;
        return negative ? -limit : limit;
    }
    if (result.ec != std::errc()) return 0;
    return value;
}

template <class Float>
std::string format(Float value, int precision) {
    std::string out(64, '\0');
    for (;;) {
        char* first = out.data();
        char* last = first + out.size();
        auto result = precision < 0 ? std::to_chars(first, last, value, std::chars_format::general, 6)
                                    : std::to_chars(first, last, value, std::chars_format::fixed, precision);
        if (result.ec == std::errc()) {
            out.resize(result.ptr - first);
            return out;
        }
        out.resize(out.size() * 4);  // large values in fixed notation
    }
}

}  // namespace

float ofGetElapsedTimef() {
    return static_cast<float>(std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count());
}

std::uint64_t ofGetElapsedTimeMillis() {
    auto elapsed = std::chrono::steady_clock::now() - programStart;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int ofToInt(const std::string& text) { return parseInteger<int>(text); }
float ofToFloat(const std::string& text) { return parseFloating<float>(text); }
double ofToDouble(const std::string& text) { return parseFloating<double>(text); }

bool ofToBool(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    std::string word = text.substr(first, last - first);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word == "true") return true;
    if (word == "false") return false;
    // Otherwise read as a number, as a stream extracting a bool would.
    std::string_view s = numberStart(word);
    long long value = 0;
    auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range) return true;
    return result.ec == std::errc() && value != 0;
}

namespace ofUtilsDetail {
std::string formatFloat(float value, int precision) { return format(value, precision); }
std::string formatFloat(double value, int precision) { return format(value, precision); }
std::string formatFloat(long double value, int precision) { return format(value, precision); }
}  // namespace ofUtilsDetail

std::size_t ofUTF8SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    // The lead byte fixes the length and the range of the first continuation
    // byte; the narrowed ranges are what shut out overlong forms, surrogates
    // and values past U+10FFFF.
    std::size_t length = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i, lo = 0x80, hi = 0xBF)
        if (byte(at + i) < lo || byte(at + i) > hi) return 0;
    return length;
}

bool ofIsValidUTF8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII, by far the most of a file, take the short way.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = ofUTF8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}
