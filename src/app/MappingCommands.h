// The parts of the editor's mapping commands that need no window: the save
// loop, the title, and the model edits behind assigning a source to all
// shapes and deleting a source. ofApp wires them to its dialogs, files and
// media pool.
#pragma once

#include <functional>
#include <memory>
#include <string>

class MpMapping;
class MpMediaPool;
class MpPrefs;
class MpSource;
class MpSourceList;

// "Zobrel: <path>", or "Zobrel: *" for a mapping never saved.
std::string windowTitle(const std::string& currentPath);

// What the save loop calls out to.
struct SaveHooks {
    // Save dialog offering the default name; "" when cancelled.
    std::function<std::string(const std::string& defaultName)> askPath;
    // Writes the mapping to the path; false when it could not.
    std::function<bool(const std::string& path)> writeMapping;
    // Writes the preferences, which then name the saved mapping.
    std::function<bool()> writePrefs;
    std::function<void(const std::string& text)> alert;
};

// Save (saveAs false) or Save As. Asks for a file when saving as or when the
// mapping has no path yet ("default.zbm" proposed, else the current path).
// The mapping is written first; only once that succeeded does the path
// become prefs.currentSettingFilePath and are the preferences written, so a
// failed write never points the next start at a file that was not written.
// A failed write says "Failed to save mapping to <path>" and asks again,
// proposing that path, until a write succeeds or the user cancels. True when
// the mapping was saved.
bool saveMappingLoop(MpPrefs& prefs, bool saveAs, const SaveHooks& hooks);

// Sets the source of every shape; the caller reloads the media once after.
// Gives the number of shapes.
int assignSourceToAllShapes(MpMapping& mapping, const std::shared_ptr<MpSource>& source);

// Deletes the source with this id: it leaves the source list, every shape
// that showed it is left without a source (so the canvases, the outputs and
// a saved file agree that it is gone), and its medium leaves the pool. Only
// that medium: every other video plays on from where it was. The caller
// refreshes the views.
void deleteSource(MpSourceList& sources, MpMapping& mapping, MpMediaPool& pool, const std::string& id);
