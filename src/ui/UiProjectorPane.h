// The display pane: the displays of the mapping, one toggle each, shown in
// Projector mode. "+proj" adds a display at (0, 0) on monitor 0 with that
// monitor's current size (1920 x 1080 when it is not connected), labelled
// PROJ1, PROJ2, ... (the first number no display's label has). One display
// is selected at a time.
//
// The editor sets the callbacks after construction:
//   added(display)            a display was added to the model (then selected)
//   selectionChanged(display) the selected display, null for none
// and calls refresh() after a load, a label change (refresh(true) keeps the
// checked toggle) and a deletion.
#pragma once

#include <functional>
#include <string>

#include "UiListPane.h"

class MpDisplay;

class UiProjectorPane : public UiListPane {
public:
    explicit UiProjectorPane(MpMapping* mapping);

    // Rebuilds the list from the model's displays. Every toggle starts
    // unchecked unless keepChecked, which checks again the toggles that were
    // checked (by id). Never reports a selection.
    void refresh(bool keepChecked = false);
    // Checks exactly the toggle named id and reports its display (null when
    // id names none).
    void select(const std::string& id);
    // The "+proj" button.
    void addDisplay();
    // PROJ followed by the first number from 1 that no display has as label.
    std::string makeUniqueLabel(const std::string& prefix) const;

    std::function<void(MpDisplay*)> selectionChanged;
    std::function<void(MpDisplay*)> added;
};
