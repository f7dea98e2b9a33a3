// ofUtils: elapsed time, numbers to and from text, the data path.
//
// Provides:
//   ofGetElapsedTimef, ofGetElapsedTimeMillis
//   ofToInt, ofToFloat, ofToDouble, ofToBool
//   ofToString(value), ofToString(value, precision)
//   ofToDataPath, ofEnableDataPath, ofDisableDataPath, ofSetDataPathRoot, ofGetDataPathRoot
//   ofUTF8SequenceLength, ofIsValidUTF8 (this program's own: openFrameworks
//   has no UTF-8 check)
// Leaves out: ofResetElapsedTimeCounter, frame counts and rates (the main
//   loop's), hex/binary conversions, string splitting and case helpers,
//   timestamps, ofLaunchBrowser and other system calls.
//
// Numbers are read and written in the C locale whatever the process locale
// is (the program adopts the user's locale for its dialogs), so a file written
// in Berlin reads back in Boston: the decimal point is always '.'.
//
// Reading follows openFrameworks (a stream extraction): leading blanks and a
// '+' are skipped, the longest number at the start is taken and the rest
// ignored, text without a number gives 0, and a value out of range saturates
// at the type's limits. ofToString(value) writes like a default stream: six
// significant digits for floating point ("0.1", "1.23457e+06"); give a
// precision for fixed notation with that many decimals.
//
// The data path: relative paths name files in the data folder, by default
// "data/" beside the running executable. Absolute paths are left as they are.
// ofDisableDataPath() makes ofToDataPath (and all loaders, which call it) take
// paths as given, e.g. relative to the current directory; re-enable it
// afterwards. Paths are UTF-8 strings.
#pragma once

#include <charconv>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

float ofGetElapsedTimef();             // seconds since the program started
std::uint64_t ofGetElapsedTimeMillis();  // milliseconds since the program started

int ofToInt(const std::string& text);
float ofToFloat(const std::string& text);
double ofToDouble(const std::string& text);
// "true"/"false" in any letter case, or a number (non-zero is true); else false.
bool ofToBool(const std::string& text);

namespace ofUtilsDetail {
// precision < 0: six significant digits; otherwise fixed with that many decimals.
std::string formatFloat(float value, int precision);
std::string formatFloat(double value, int precision);
std::string formatFloat(long double value, int precision);

template <class T>
constexpr bool isCharacter = std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                             std::is_same_v<T, unsigned char>;
}  // namespace ofUtilsDetail

// Characters are written as characters, bool as "1"/"0", other types through
// their operator<< in the C locale.
template <class T>
std::string ofToString(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else if constexpr (ofUtilsDetail::isCharacter<T>) {
        return std::string(1, static_cast<char>(value));
    } else if constexpr (std::is_integral_v<T>) {
        char buffer[24];  // fits a 64-bit integer with its sign
        auto result = std::to_chars(buffer, buffer + sizeof buffer, +value);
        return std::string(buffer, result.ptr);
    } else if constexpr (std::is_floating_point_v<T>) {
        return ofUtilsDetail::formatFloat(value, -1);
    } else if constexpr (std::is_convertible_v<const T&, std::string>) {
        return std::string(value);
    } else {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }
}

// Fixed notation for floating point (ofToString(2.5, 2) == "2.50"); other
// types ignore the precision.
template <class T>
std::string ofToString(const T& value, int precision) {
    if constexpr (std::is_floating_point_v<T>) {
        return ofUtilsDetail::formatFloat(value, precision < 0 ? 0 : precision);
    } else {
        return ofToString(value);
    }
}

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at
// text[at], or 0 where the bytes there form none: a stray continuation byte,
// a byte that never starts a sequence, a sequence cut short, an overlong
// form, an encoded surrogate or a value past U+10FFFF. `at` < text.size().
std::size_t ofUTF8SequenceLength(const std::string& text, std::size_t at);
// True when the whole text is well-formed UTF-8 (the empty text is).
bool ofIsValidUTF8(const std::string& text);

// Relative paths are resolved in the data folder; absolute ones, and all
// paths while the data path is disabled, come back unchanged. With absolute
// set, the result is made absolute (it already is for the default folder).
std::string ofToDataPath(const std::string& path, bool absolute = false);
void ofEnableDataPath();
void ofDisableDataPath();
// A relative root is taken relative to the current directory at the time of
// each ofToDataPath call.
void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();  // with a trailing separator
