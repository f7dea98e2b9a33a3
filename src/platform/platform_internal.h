// Pieces shared by the platform backends; not for callers outside
// src/platform. Each backend file (posix_*.cpp, win32_*.cpp) includes this to
// reuse the line-end and UTF conversions instead of keeping its own copy.
#pragma once

#include <cstddef>
#include <string>

#include "ofSystemUtils.h"

namespace platform_detail {

// What Windows text mode does on write: every LF becomes CR LF, whatever
// precedes it (an existing CR LF becomes CR CR LF).
std::string lfToCrLf(const std::string& text);

// What Windows text mode does on read: CR LF becomes LF; a CR not followed by
// LF is kept.
std::string crLfToLf(const std::string& text);

// UTF-8 to UTF-16 over exactly `size` bytes. Each maximal ill-formed subsequence
// (stray continuation byte, truncated sequence, overlong form, encoded
// surrogate, value above U+10FFFF) becomes one U+FFFD.
std::u16string decodeUtf8(const char* data, std::size_t size);

// UTF-16 to UTF-8 over exactly `size` code units. An unpaired surrogate becomes
// U+FFFD.
std::string encodeUtf8(const char16_t* data, std::size_t size);

// The first `maxUnits` UTF-16 units of `text`, without splitting a surrogate
// pair: what fits a fixed dialog buffer.
std::u16string clampUtf16(std::u16string text, std::size_t maxUnits);

// The dialogs' buffer, Windows' MAX_PATH: 259 units and the terminating NUL.
constexpr std::size_t kDialogPathUnits = 260;

// A dialog's result for the chosen path: success exactly when the path is
// not empty (a cancel gives an empty one), with the path's file name.
ofFileDialogResult dialogResult(const std::string& path);

// readWholeFile's refusals, each with its warning; both return false. `kind`
// says what the name is instead of a regular file ("a folder", "a device").
bool refuseNotRegular(const std::string& path, const char* kind);
bool refuseTooLarge(const std::string& path);

}  // namespace platform_detail
