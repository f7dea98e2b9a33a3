/*
 * Lists the mapping's displays in the inherited list pane as label and id entries, and turns
 * toggle clicks and the add button into single selections reported through selectionChanged. The
 * constructor sets up the button and the click handler before the first refresh, so the pane
 * starts filled with unchecked toggles.
 */
#include "UiProjectorPane.h"

#include "mapping/MpDisplay.h"
#include "mapping/MpMapping.h"
#include "ofLog.h"
#include "ui/UiPaneSelection.h"

UiProjectorPane::UiProjectorPane(MpMapping* mapping_) : UiListPane(mapping_, "scrollp") {
    addButton("+proj", "icon_plus.png", [this] { addDisplay(); });
    onToggleClicked = [this](const std::string& id) { select(id); };
    refresh();
}

void UiProjectorPane::refresh(bool keepChecked) {
    std::vector<Entry> entries;
    for (const auto& d : mapping->displays) entries.push_back({d->label, d->id});
    rebuildList(entries, keepChecked);
}

std::string UiProjectorPane::makeUniqueLabel(const std::string& prefix) const {
    // A label counts as taken when the mapping finds a display carrying it.
    return ::makeUniqueLabel(prefix, [this](const std::string& l) { return mapping->findDisplayByLabel(l) != nullptr; });
}

void UiProjectorPane::addDisplay() {
    // Sized as opening the mapping will size it again.
    auto* display = new MpDisplay(0, 0, 1920, 1080);
    MpMapping::updateDisplaySize(*display);
    display->label = makeUniqueLabel("PROJ");
    mapping->addDisplay(display);
    refresh();
    if (added) added(display);
    // Selection comes after refresh because refresh rebuilds every toggle unchecked, which would
    // undo an earlier check.
    select(display->id);
}

void UiProjectorPane::select(const std::string& id) {
    ofLogNotice() << "display selected:" << id;
    MpDisplay* display = mapping->getDisplay(id).get();
    for (ofxDatGuiToggle* t : toggles) t->setChecked(t->getName() == id);
    if (selectionChanged) selectionChanged(display);
}
