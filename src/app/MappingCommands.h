// The parts of the editor's mapping commands that need no window: the save
// loop, the title, telling unsaved work and asking about it, and the model
// and media edits behind assigning and deleting a source. ofApp
// wires them to its dialogs, files and media pool.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "platform/platform.h"

class MpMapping;
class MpMediaPool;
class MpPrefs;
class MpShape;
class MpSource;
class MpSourceList;

// "Zobrel: <path>", or "Zobrel: *" for a mapping never saved.
std::string windowTitle(const std::string& currentPath);

// What the save loop calls out to.
struct SaveHooks {
    // Save dialog offering the default name; "" when cancelled.
    std::function<std::string(const std::string& defaultName)> askPath;
    // Writes the mapping to the path; false when it could not, with the
    // system's reason in `error`.
    std::function<bool(const std::string& path, std::error_code& error)> writeMapping;
    // Writes the preferences, which then name the saved mapping.
    std::function<bool(std::error_code& error)> writePrefs;
    std::function<void(const std::string& text)> alert;
};

// Save (saveAs false) or Save As. Asks for a file when saving as or when the
// mapping has no path yet ("default.zbm" proposed, else the current path).
// The mapping is written first; only once that succeeded does the path
// become prefs.currentSettingFilePath and are the preferences written, so a
// failed write never points the next start at a file that was not written.
// A failed write says "Failed to save mapping to <path>", and on the next
// line the system's reason ("No space left on device"), and asks again,
// proposing that path, until a write succeeds or the user cancels. True when
// the mapping was saved.
bool saveMappingLoop(MpPrefs& prefs, bool saveAs, const SaveHooks& hooks);

// What a save would write, as of the last load, new mapping or save. The
// writer's own text is compared, so every edit a save would keep counts,
// whichever pane, panel or canvas made it, and nothing else does. Spout
// sources that joined the list since (a program on the machine started
// sharing frames) are not the user's work and are left out of the
// comparison, unless a shape shows one, which its shape then says.
class SavedMappingText {
public:
    void mark(const MpMapping& mapping, const MpSourceList& sources);
    bool differs(const MpMapping& mapping, const MpSourceList& sources) const;

private:
    std::string text_;
    std::set<std::string> spoutIds_;  // the Spout sources listed at mark()
};

// The question asked before unsaved work would be lost.
extern const char* const kUnsavedQuestion;

// Before the mapping is closed or replaced: true when the caller may go on.
// Without changes nothing is asked. Otherwise the user answers: Save goes on
// only once the save succeeded (a cancelled save dialog stops it), Discard
// goes on, Cancel stops. When the question could not be shown, the work is
// kept without asking (`keepCopy`, see keepRecoveryCopy) and the caller goes
// on only once that succeeded.
bool mayDropMapping(bool changed, const std::function<UnsavedAnswer()>& ask, const std::function<bool()>& save,
                    const std::function<bool()>& keepCopy);

// mayDropMapping for the mapping as it is: changed when it differs from
// `saved`. A copy kept without asking counts as kept: `saved` is marked, so
// that the next close or Open finds nothing to keep again until the mapping
// changes (an Open whose dialog cannot show either leaves the same work
// open).
bool mayDropMapping(SavedMappingText& saved, const MpMapping& mapping, const MpSourceList& sources,
                    const std::function<UnsavedAnswer()>& ask, const std::function<bool()>& save,
                    const std::function<bool()>& keepCopy);

// What keepRecoveryCopy works with.
struct RecoveryHooks {
    std::filesystem::path folder;  // the program's data folder (getUserDataFolder)
    std::time_t now = 0;           // names the file
    // Writes the mapping to a new file at the path (writeNewFile): false with
    // std::errc::file_exists where the name is taken, by a link too, and then
    // nothing there is touched; false with the system's reason otherwise.
    std::function<bool(const std::string& path, std::error_code& error)> writeNewMapping;
    std::function<void(const std::string& text)> alert;
};

// Keeps the mapping when nobody can be asked about it: writes it to a new
// file "recovery-<YYYYMMDD-HHMMSS>.zbm" (local time; "-2", "-3" ... added
// when that name is taken, by another editor's copy or by anything else, a
// link included, so no earlier copy is replaced) in the folder,
// which is made with its parents. A warning names the file, so that it
// reaches standard error too. True once the file is written. Otherwise a
// warning and an alert say that the mapping could not be kept, where and why,
// and that it stays open; false.
bool keepRecoveryCopy(const RecoveryHooks& hooks);

// Assigning a source: the shape (assignSourceToShape) or every shape
// (assignSourceToAllShapes) shows it, and the pool follows once
// (MpMediaPool::followShapes): the source's medium is loaded if it had none,
// a medium that no shape shows any more goes, and every other medium goes on
// as it was, so a video playing on another shape plays on. The second gives
// the number of shapes.
void assignSourceToShape(MpShape& shape, const std::shared_ptr<MpSource>& source, MpMediaPool& pool);
int assignSourceToAllShapes(MpMapping& mapping, const std::shared_ptr<MpSource>& source, MpMediaPool& pool);

// Deletes the source with this id: it leaves the source list, every shape
// that showed it is left without a source (so the canvases, the outputs and
// a saved file agree that it is gone), and the pool follows as after an
// assignment: its medium goes, and every other video plays on from where it
// was. The caller refreshes the views.
void deleteSource(MpSourceList& sources, MpMapping& mapping, MpMediaPool& pool, const std::string& id);
