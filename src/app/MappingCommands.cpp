#include "app/MappingCommands.h"

#include <algorithm>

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

bool saveMappingLoop(MpPrefs& prefs, bool saveAs, const SaveHooks& hooks) {
    std::string target = prefs.currentSettingFilePath;
    for (;;) {
        if (saveAs || target.empty()) {
            const std::string chosen = hooks.askPath(target.empty() ? std::string("default.zbm") : target);
            if (chosen.empty()) return false;
            target = chosen;
        }
        ofLogNotice() << "save file to " << target;
        if (hooks.writeMapping(target)) break;
        ofLogNotice() << "failed to save mapping file";
        hooks.alert("Failed to save mapping to " + target);
        saveAs = true;
    }
    prefs.currentSettingFilePath = target;
    if (!hooks.writePrefs()) {
        ofLogNotice() << "failed to save preference file";
        hooks.alert("Failed to save preference file.");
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
    auto joined = [this](const std::shared_ptr<MpSource>& s) { return s->type == "spout" && !spoutIds_.count(s->id); };
    compared.sources.erase(std::remove_if(compared.sources.begin(), compared.sources.end(), joined),
                           compared.sources.end());
    return MpMappingFile::toText(mapping, compared) != text_;
}

const char* const kUnsavedQuestion = "The mapping has changes that are not saved.\nDo you want to save them?";

bool mayDropMapping(bool changed, const std::function<UnsavedAnswer()>& ask, const std::function<bool()>& save) {
    if (!changed) return true;
    switch (ask()) {
    case UnsavedAnswer::Save: ofLogNotice() << "unsaved changes: save"; return save();
    case UnsavedAnswer::Discard: ofLogNotice() << "unsaved changes: discard"; return true;
    case UnsavedAnswer::Cancel: break;
    }
    ofLogNotice() << "unsaved changes: cancel";
    return false;
}

void assignSourceToShape(MpShape& shape, const std::shared_ptr<MpSource>& source, MpMediaPool& pool) {
    shape.source = source;
    pool.followShapes();
}

int assignSourceToAllShapes(MpMapping& mapping, const std::shared_ptr<MpSource>& source, MpMediaPool& pool) {
    for (const auto& shape : mapping.shapes) shape->source = source;
    if (!mapping.shapes.empty()) pool.followShapes();
    return static_cast<int>(mapping.shapes.size());
}

void deleteSource(MpSourceList& sources, MpMapping& mapping, MpMediaPool& pool, const std::string& id) {
    sources.removeById(id);
    for (const auto& shape : mapping.shapes)
        if (shape->source && shape->source->id == id) shape->source.reset();
    pool.followShapes();
}
