/*
 * The pane keeps one toggle per shape of the mapping, named by the shape's id and labelled with
 * its label, and turns clicks into a selection reported through selectionChanged. Adding a shape
 * goes model first: the shape enters the mapping, the list is rebuilt from it, added is told, and
 * only then is the shape selected, so select finds its toggle. select copies the toggles' checked
 * states, lets applyShapeSelection rewrite them with the modifier keys and the anchor lastClicked,
 * then writes them back and collects the checked shapes still in the mapping.
 */
#include "UiShapePane.h"

#include "mapping/MpMapping.h"
#include "mapping/MpMesh.h"
#include "mapping/MpShape.h"
#include "ofCoreEvents.h"
#include "ofLog.h"
#include "platform/platform.h"
#include "ui/UiPaneSelection.h"

UiShapePane::UiShapePane(MpMapping* mapping_) : UiListPane(mapping_, "scrolls") {
    addButton("+quad", "icon_sqare.png", [this] { onquad(); });
    addButton("+tri", "icon_triangle.png", [this] { ontri(); });
    // A toggle click goes through select, so it gets the same modifier handling as a pick on a
    // canvas.
    onToggleClicked = [this](const std::string& id) { select(id); };
    refresh();
}

void UiShapePane::refresh(bool keepChecked) {
    std::vector<Entry> entries;
    // Entries keep the model's order, and the id becomes the toggle's name, which is how indexOf
    // and getSelectedShape find a shape again.
    for (const auto& s : mapping->shapes) entries.push_back({s->label, s->id});
    rebuildList(entries, keepChecked);
}

std::string UiShapePane::makeUniqueLabel(const std::string& prefix) const {
    // A label is taken if any shape has it, whatever its type, so QUAD and TRI numbers are checked
    // against every shape.
    return ::makeUniqueLabel(prefix, [this](const std::string& l) { return mapping->findShapeByLabel(l) != nullptr; });
}

void UiShapePane::onquad() {
    ofLogNotice() << "onquad";
    auto* shape = new MpShape();
    shape->type = "quad";
    shape->id = generateUuid();
    shape->label = makeUniqueLabel("QUAD");
    shape->setInput(std::make_shared<MpRect>());
    shape->setOutput(std::make_shared<MpQuad>());
    // The quad's homography is computed from its fresh meshes before it is added; the triangle
    // path does not call this.
    shape->updateHomography();
    addShape(shape);
}

void UiShapePane::ontri() {
    ofLogNotice() << "ontri";
    auto* shape = new MpShape();
    shape->type = "triangle";
    shape->id = generateUuid();
    shape->label = makeUniqueLabel("TRI");
    shape->setInput(std::make_shared<MpTriangle>());
    shape->setOutput(std::make_shared<MpTriangle>());
    addShape(shape);
}

void UiShapePane::addShape(MpShape* shape) {
    mapping->addShape(shape);
    // refresh must come first: select only touches toggles that exist, and refresh leaves all of
    // them unchecked, so the new shape is the only one a plain select checks.
    refresh();
    if (added) added(shape);
    select(shape->id);
}

int UiShapePane::indexOf(const std::string& id) const {
    for (size_t i = 0; i < toggles.size(); ++i)
        if (toggles[i]->getName() == id) return int(i);
    return -1;
}

MpShape* UiShapePane::getSelectedShape() const {
    for (ofxDatGuiToggle* t : toggles)
        if (t->getChecked()) return mapping->getShape(t->getName());
    return nullptr;
}

void UiShapePane::select(const std::string& id) {
    UiSelectKeys keys;
    // Super is treated as Control, so either key adds or removes the clicked shape.
    keys.control = ofGetKeyPressed(OF_KEY_CONTROL) || ofGetKeyPressed(OF_KEY_SUPER);
    keys.shift = ofGetKeyPressed(OF_KEY_SHIFT);
    if (keys.control) ofLogNotice() << "isControlPressed";

    std::vector<std::string> names;
    std::vector<bool> checked;
    for (ofxDatGuiToggle* t : toggles) {
        names.push_back(t->getName());
        checked.push_back(t->getChecked());
    }
    applyShapeSelection(checked, names, id, lastClicked, keys);

    std::vector<MpShape*> selection;
    for (size_t i = 0; i < toggles.size(); ++i) {
        // A checked toggle whose shape is gone stays checked but is left out of the report.
        toggles[i]->setChecked(checked[i]);
        if (checked[i])
            if (MpShape* shape = mapping->getShape(names[i])) selection.push_back(shape);
    }
    // The anchor is set before the report, whose handler may call select again.
    lastClicked = id;
    if (selectionChanged) selectionChanged(selection);
}
