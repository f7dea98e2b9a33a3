/*
 * Each command works through hooks or model objects handed in by the caller, so it runs without a
 * window. SavedMappingText and the second mayDropMapping share one snapshot of the writer's text:
 * marking it after a save, load or recovery copy makes later comparisons start from that point.
 * The source edits change the shapes first and then let the media pool follow once, after every
 * shape is set.
 */
#include "app/MappingCommands.h"

#include <algorithm>
#include <cstdio>

#include "app/MpPrefs.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpShape.h"
#include "mapping/MpSource.h"
#include "ofLog.h"

std::string windowTitle(const std::string& currentPath) {
    return "Zobrel: " + (currentPath.empty() ? std::string("*") : currentPath);
}

namespace {

// The message, and the system's reason on a line of its own when there is one.
std::string withReason(const std::string& text, const std::error_code& error) {
    // An empty error_code tests false, so no trailing newline is added when there is no reason.
    return error ? text + "\n" + error.message() : text;
}

}  // namespace

bool saveMappingLoop(MpPrefs& prefs, bool saveAs, const SaveHooks& hooks) {
    std::string target = prefs.currentSettingFilePath;
    for (;;) {
        // After a failed write saveAs is set, so the next pass asks again, proposing the path that
        // failed.
        if (saveAs || target.empty()) {
            const std::string chosen = hooks.askPath(target.empty() ? std::string("default.zbm") : target);
            // A cancel returns before the preferences are touched, so the old path stays current.
            if (chosen.empty()) return false;
            target = chosen;
        }
        ofLogNotice() << "save file to " << target;
        std::error_code error;
        if (hooks.writeMapping(target, error)) break;
        ofLogNotice() << "failed to save mapping file";
        hooks.alert(withReason("Failed to save mapping to " + target, error));
        saveAs = true;
    }
    // The path is recorded only here, after a write succeeded; a failed preferences write is
    // reported, but the result is still true because the mapping is on disk.
    prefs.currentSettingFilePath = target;
    std::error_code error;
    if (!hooks.writePrefs(error)) {
        ofLogNotice() << "failed to save preference file";
        hooks.alert(withReason("Failed to save preference file.", error));
    }
    return true;
}

void SavedMappingText::mark(const MpMapping& mapping, const MpSourceList& sources) {
    text_ = MpMappingFile::toText(mapping, sources);
    spoutIds_.clear();
    for (const auto& source : sources.filterByType("spout")) spoutIds_.insert(source->id);
}

bool SavedMappingText::differs(const MpMapping& mapping, const MpSourceList& sources) const {
    MpSourceList compared = sources;
    // A Spout source counts as joined when its id was not listed at the last mark: marked {a},
    // with Spout sources a and b listed now, only b is dropped, and only from this copy of the
    // list.
    auto joined = [this](const std::shared_ptr<MpSource>& s) { return s->type == "spout" && !spoutIds_.count(s->id); };
    compared.sources.erase(std::remove_if(compared.sources.begin(), compared.sources.end(), joined),
                           compared.sources.end());
    return MpMappingFile::toText(mapping, compared) != text_;
}

const char* const kUnsavedQuestion = "The mapping has changes that are not saved.\nDo you want to save them?";

bool mayDropMapping(bool changed, const std::function<UnsavedAnswer()>& ask, const std::function<bool()>& save,
                    const std::function<bool()>& keepCopy) {
    if (!changed) return true;
    switch (ask()) {
    case UnsavedAnswer::Save: ofLogNotice() << "unsaved changes: save"; return save();
    case UnsavedAnswer::Discard: ofLogNotice() << "unsaved changes: discard"; return true;
    case UnsavedAnswer::NotAsked: ofLogNotice() << "unsaved changes: the question cannot be shown"; return keepCopy();
    // Cancel leaves the switch and reaches the shared false return.
    case UnsavedAnswer::Cancel: break;
    }
    ofLogNotice() << "unsaved changes: cancel";
    return false;
}

bool mayDropMapping(SavedMappingText& saved, const MpMapping& mapping, const MpSourceList& sources,
                    const std::function<UnsavedAnswer()>& ask, const std::function<bool()>& save,
                    const std::function<bool()>& keepCopy) {
    // The wrapper marks the snapshot only after keepCopy succeeded, so a copy that failed still
    // counts as a change at the next close.
    return mayDropMapping(saved.differs(mapping, sources), ask, save, [&] {
        if (!keepCopy()) return false;
        saved.mark(mapping, sources);
        return true;
    });
}

// Far more editors than could ever close in one second.
constexpr int kRecoveryNamesPerSecond = 1000;

bool keepRecoveryCopy(const RecoveryHooks& hooks) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string where = hooks.folder.string();
    // An empty folder is reported as a missing directory under a readable place name, and the
    // write loop is skipped.
    if (hooks.folder.empty()) {
        where = "the data folder";
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else if (!fs::is_directory(hooks.folder, error)) {
        fs::create_directories(hooks.folder, error);
    }
    if (!error) {
        char stamp[32] = {};
        const std::tm* local = std::localtime(&hooks.now);
        // When the local time cannot be had or does not fit, the stamp falls back to the plain
        // decimal seconds.
        if (!local || !std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local))
            std::snprintf(stamp, sizeof stamp, "%lld", static_cast<long long>(hooks.now));
        // The name is claimed by the write itself: another editor closing in
        // the same second, or anything already at a name, takes the next one.
        for (int n = 1; n <= kRecoveryNamesPerSecond; ++n) {
            // The first try has no suffix; later tries add "-2" up to "-1000".
            const std::string suffix = n == 1 ? std::string() : "-" + std::to_string(n);
            where = (hooks.folder / ("recovery-" + std::string(stamp) + suffix + ".zbm")).string();
            // Cleared before each try, so the check below sees only this attempt's outcome.
            error.clear();
            if (hooks.writeNewMapping(where, error)) {
                ofLogWarning() << "unsaved changes: the question cannot be shown, so the mapping was written to "
                               << where;
                return true;
            }
            // Only a taken name moves on to the next suffix. Any other failure stops the loop, and
            // so does running out of names, which leaves file_exists as the reason.
            if (error != std::errc::file_exists) break;
        }
    }
    // Here where names the folder, "the data folder" or the last file tried.
    const std::string text = withReason("The question about unsaved changes cannot be shown, and the mapping "
                                        "could not be written to " +
                                            where + ", so it stays open.",
                                        error);
    ofLogWarning() << text;
    hooks.alert(text);
    return false;
}

void assignSourceToShape(MpShape& shape, const std::shared_ptr<MpSource>& source, MpMediaPool& pool) {
    shape.source = source;
    pool.followShapes();
}

int assignSourceToAllShapes(MpMapping& mapping, const std::shared_ptr<MpSource>& source, MpMediaPool& pool) {
    for (const auto& shape : mapping.shapes) shape->source = source;
    // With no shapes nothing changed, so the pool is left alone and 0 is returned.
    if (!mapping.shapes.empty()) pool.followShapes();
    return static_cast<int>(mapping.shapes.size());
}

void deleteSource(MpSourceList& sources, MpMapping& mapping, MpMediaPool& pool, const std::string& id) {
    // Shapes hold their own pointer to the source, so taking it off the list alone would leave
    // them showing it; the loop clears them by id.
    sources.removeById(id);
    for (const auto& shape : mapping.shapes)
        if (shape->source && shape->source->id == id) shape->source.reset();
    // The pool follows even when no shape showed the source.
    pool.followShapes();
}
