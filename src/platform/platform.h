// Operating-system services behind plain calls: identifiers, text conversion,
// whole-file reading and writing, the per-user application-data folder, the
// file dialogs for mapping files and a message box, and requests to stop
// that come from outside.
//
// All text crossing these functions is UTF-8 (std::string); UTF-16 text is
// std::u16string on every platform. One implementation per platform
// (posix_*.cpp, win32_*.cpp) is chosen by the build; the portable pieces
// (line-end conversion) live in platform_common.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "ofSystemUtils.h"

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

// The largest file readWholeFile reads: far above any real mapping (one of
// 100,000 shapes takes under 40 MB), low enough that a wrong path cannot
// exhaust memory.
constexpr std::int64_t kLargestWholeFile = std::int64_t(1) << 30;

// Reads the whole file at `path` (UTF-8) into `text`, turning CR LF into LF; a
// lone CR is kept. An empty file gives "" and true. Returns false, with `text`
// emptied, when the file cannot be opened or read (missing, unreadable, ...).
// Only a regular file is read (a symbolic link is followed to one): a folder,
// a device, a pipe or a socket is refused without waiting on it, and so is a
// file larger than kLargestWholeFile, each with a warning that says why.
bool readWholeFile(std::string& text, std::string path);

// Writes `text` to the file at `path` (UTF-8), every LF written as CR LF, so
// the bytes are the same on every platform. Like Windows text mode this does
// not look at what precedes the LF: text that already holds CR LF is written
// as CR CR LF.
// The old file is replaced only once the new content is completely on disk:
// the text goes to a temporary file in the same folder, which is then renamed
// over the target. On any failure the old file is left as it was, the
// temporary file is removed and the result is false. A replaced file keeps
// its permissions (and its owner and group where the process may set them);
// a new one gets what the umask allows, as fopen would give. A symbolic link
// is written through: the file it points to is replaced and the link stays.
// A folder that does not exist gives false.
// On failure `error`, when given, gets the system's reason (errno on POSIX,
// the Windows error code), for the user to read ("No space left on device").
// Where no temporary file can be made beside it (a folder the user may not
// create files in) but the existing file itself may be written, the file is
// rewritten in place, flushed and synced, with a warning in the log: it stays
// the same file, but a failure part way can only be undone as far as the old
// bytes can be written back.
bool writeWholeFile(std::string text, std::string path, std::error_code* error = nullptr);

// Writes `text`, LF as CR LF like writeWholeFile, to a file that this call
// creates at `path`. Where the name is taken already, by a file, a folder or a
// symbolic link (one that points nowhere included), nothing there is touched
// and the result is false with `error` set to std::errc::file_exists: two
// programs that pick the same name never write into one file, and a link
// cannot send the text elsewhere. On POSIX the text is written into a file
// that gets the name only once it is whole and synced (an unnamed O_TMPFILE
// file, or a hidden temporary one beside it where the file system has no
// such files), so that neither a failure nor a kill part way leaves a file
// cut short at the name; on Windows a failure part way removes the new file.
// Other failures give false with the system's reason, as writeWholeFile does.
bool writeNewFile(std::string text, std::string path, std::error_code* error = nullptr);

// The program's per-user settings folder ($XDG_CONFIG_HOME/Zobrel, else
// $HOME/.config/Zobrel on POSIX; %APPDATA%\Zobrel on Windows). Not created
// here. Empty when the system gives no such folder.
std::filesystem::path getAppDataFolder();

// The program's per-user data folder, for files it keeps for the user rather
// than settings ($XDG_DATA_HOME/Zobrel, else $HOME/.local/share/Zobrel on
// POSIX; %LOCALAPPDATA%\Zobrel on Windows). Not created here. Empty when the
// system gives no such folder.
std::filesystem::path getUserDataFolder();

// Requests to stop from outside the program: on POSIX, SIGTERM (the session
// ends, a service manager or `kill` stops it) and SIGHUP (its terminal went
// away). Once watched, such a signal no longer ends the program at once; it is
// only noted, for the main loop to find with stopRequest(), keep the user's
// work and end soon after. A signal that was ignored when the program started
// (under nohup) stays ignored. Call once, early, on the main thread. Nothing
// is watched on Windows yet.
void watchStopRequests();

// The signal that first asked the program to stop ("SIGTERM", "SIGHUP"), or
// "" while none did. Cheap enough to ask in every frame.
std::string stopRequest();

// The dialogs and the message box are modal: they return only once the user
// has closed them, and the caller's main loop, with every window it draws,
// stands still meanwhile; keys, clicks, scrolls and file drops that reach the
// program's windows meanwhile are thrown away once the dialog is gone (close
// requests and resizes are kept). Main thread only. On Linux they are zenity
// windows (the zenity package); without it a dialog reports a cancel and the
// message goes to the log, each with an error that says what to install, and
// so when zenity cannot open its window (no display it may use). A request
// to stop (stopRequest) closes an open dialog within a fraction of a second,
// which then fails the same way (a question gives NotAsked).
//
// A dialog result has bSuccess set exactly when filePath is not empty;
// fileName is the last component of filePath. A cancel, or any failure of the
// dialog, gives an empty path and false.

// Asks for an existing mapping file (*.zbm offered first, any letter case;
// all files second). A non-empty `defaultPath` is resolved in the data folder
// and the dialog starts there. Only an existing file is accepted.
ofFileDialogResult openMappingDialog(std::string title, std::string defaultPath);

// Asks where to save a mapping file, offering `defaultName` (at most 259
// UTF-16 units of it; a longer name is cut at a character boundary). ".zbm" is
// appended to a name typed without an extension, and replacing an existing
// file needs the user's confirmation. The caption is always "Select Output
// File"; `message` is accepted for the callers' sake and not shown.
ofFileDialogResult saveMappingDialog(std::string defaultName, std::string message);

// Logs `text` as the notice "alert:<text>", then shows it in a message box
// with the caption "alert" and a single OK button, and waits until it is
// closed.
void alert(std::string text);

// The user's answer when work that is not saved would be lost; NotAsked
// when the question could not be shown at all (no zenity, or it failed).
enum class UnsavedAnswer { Save, Discard, Cancel, NotAsked };

// Shows the question `text` in a box with the caption "Unsaved changes" and
// three answers: "Save", "Discard" and "Cancel" (on Windows the message box's
// Yes, No and Cancel, so the text must ask whether to save), and waits for
// one. Closing the box is Cancel. A box that cannot be shown gives NotAsked,
// with an error in the log.
UnsavedAnswer askToSaveChanges(std::string text);

// Gives the current window the program's icon: the executable's icon
// resource on Windows, the data folder's "icon.png" elsewhere. Warns when
// there is no current window.
void setWindowIcon();
