// MpPrefs: the editor's preferences, kept in "prefs.xml" in the program's
// settings folder (getAppDataFolder).
//
//   <prefs>
//       <currentSettingFilePath>/home/me/wall.zbm</currentSettingFilePath>
//       <fullScreenOnStartUp>0</fullScreenOnStartUp>
//   </prefs>
//
// currentSettingFilePath is the mapping open now (empty for a new mapping);
// the file on disk changes only when a mapping has been saved, so the next
// start opens the mapping saved last. fullScreenOnStartUp is never changed by
// the editor: a user sets it in the file to have the outputs open full screen
// at start-up.
//
// Reading is tolerant: the elements may come in any order, others are
// ignored, a missing one keeps the default, the flag is on for any integer
// but 0. Main thread only.
#pragma once

#include <string>
#include <system_error>

class MpPrefs {
public:
    std::string currentSettingFilePath;
    bool fullScreenOnStartUp = false;

    // The preferences file. Creates the settings folder (with its parents)
    // when it is missing; a folder that cannot be made is left to the
    // following read or write to report. "prefs.xml" relative to the working
    // folder when the system names no settings folder.
    static std::string path();

    // False, with a warning naming the file, when it cannot be read
    // ("Cannot load prefs1:") or is not XML ("Cannot load prefs2:"); the
    // record is then unchanged.
    bool load();
    // Replaces the file through the safe whole-file write; false when that
    // fails, the old file then being intact, and `error` (when given) says
    // why.
    bool save(std::error_code* error = nullptr) const;

    // What save() writes (LF line ends; CR LF on disk) and what load() does
    // with the file's text.
    std::string toText() const;
    bool fromText(const std::string& text);
};
