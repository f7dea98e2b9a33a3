// Operating-system services behind plain calls: identifiers, text conversion,
// whole-file reading and writing and the per-user application-data folder.
//
// All text crossing these functions is UTF-8 (std::string); UTF-16 text is
// std::u16string on every platform. One implementation per platform
// (posix_*.cpp, win32_*.cpp) is chosen by the build; the portable pieces
// (line-end conversion) live in platform_common.cpp.
#pragma once

#include <filesystem>
#include <string>

// A new identifier: 36 characters, lower-case hexadecimal digits in groups of
// 8-4-4-4-12 joined by hyphens. Empty, with a warning logged, if the system
// could not create one.
std::string generateUuid();

// UTF-8 to UTF-16, up to the first NUL of the input. Invalid UTF-8 is replaced
// by U+FFFD rather than reported. Throws std::system_error only if the system
// converter itself fails (Windows); the POSIX converter cannot.
std::u16string toWide(const std::string& text);

// UTF-8 to UTF-16 over the whole input, embedded NULs included; never fails.
std::u16string fromUtf8(const std::string& text);

// UTF-16 to UTF-8 over the whole input; never fails. An unpaired surrogate
// becomes U+FFFD.
std::string toUtf8(const std::u16string& text);

// Reads the whole file at `path` (UTF-8) into `text`, turning CR LF into LF; a
// lone CR is kept. An empty file gives "" and true. Returns false, with `text`
// emptied, when the file cannot be opened or read (missing, a folder, ...).
bool readWholeFile(std::string& text, std::string path);

// Writes `text` to the file at `path` (UTF-8), every LF written as CR LF, so
// the bytes are the same on every platform. Like Windows text mode this does
// not look at what precedes the LF: text that already holds CR LF is written
// as CR CR LF.
// The old file is replaced only once the new content is completely on disk:
// the text goes to a temporary file in the same folder, which is then renamed
// over the target. On any failure the old file is left as it was, the
// temporary file is removed and the result is false. A replaced file keeps
// its permissions; a new one gets what the umask allows, as fopen would give.
// A symbolic link is written through: the file it points to is replaced and
// the link stays. A folder that does not exist gives false.
bool writeWholeFile(std::string text, std::string path);

// The program's per-user settings folder ($XDG_CONFIG_HOME/Zobrel, else
// $HOME/.config/Zobrel on POSIX; %APPDATA%\Zobrel on Windows). Not created
// here. Empty when the system gives no such folder.
std::filesystem::path getAppDataFolder();
