// The shape pane: the shapes of the mapping, one toggle each, shown in
// Surface mode. "+quad" and "+tri" add a quad or a triangle with the default
// meshes, labelled QUAD1, ... or TRI1, ... (the first number no shape of
// either type has as label). Several shapes can be selected: a click in the
// list selects one shape, Ctrl (or Super) adds or removes the clicked one,
// Shift extends from the last clicked.
//
// The editor sets the callbacks after construction:
//   added(shape)              a shape was added to the model (then selected)
//   selectionChanged(shapes)  the checked shapes in list order, maybe none
// and calls select(id) for a pick on a canvas, refresh() after a load or a
// deletion, refresh(true) after a label change.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "UiListPane.h"

class MpShape;

class UiShapePane : public UiListPane {
public:
    explicit UiShapePane(MpMapping* mapping);

    // Rebuilds the list from the model's shapes. Every toggle starts
    // unchecked unless keepChecked, which checks again the toggles that were
    // checked (by id, so the shape the property panel shows stays the one
    // "Assign to selected surface" acts on). Never reports a selection.
    void refresh(bool keepChecked = false);
    // Applies a click on (or a pick of) the shape id with the modifier keys
    // held now and reports the checked shapes; id becomes the anchor of the
    // next Shift click.
    void select(const std::string& id);
    // The position of the first toggle named id; -1 for none.
    int indexOf(const std::string& id) const;
    // The shape of the first checked toggle; null for none, or when that
    // toggle's shape is gone.
    MpShape* getSelectedShape() const;
    // The "+quad" and "+tri" buttons.
    void onquad();
    void ontri();
    std::string makeUniqueLabel(const std::string& prefix) const;

    std::string lastClicked;
    std::function<void(std::vector<MpShape*>)> selectionChanged;
    std::function<void(MpShape*)> added;

private:
    void addShape(MpShape* shape);
};
