// UiEditDisplay: the property panel of one display. It edits the MpDisplay
// in place: its label, and the monitor it is bound to together with its size
// (the monitor's current video mode). The monitors are those connected when
// the panel is made; a choice is checked against the monitors connected at
// that moment, and one that is gone or cannot be read is refused with a
// warning.
//
// The editor sets the callbacks, then calls setPosition(10, 560) and
// setSize(190, 300):
//   labelChanged(display)    the label was edited (refresh the display pane)
//   displayChanged(display)  monitor and size changed (rebuild the canvases)
//   deleted(display)         "Delete": remove it from the model and hide
//                            scrollView; the panel forgets the display
#pragma once

#include <functional>
#include <vector>

#include "UiEditArea.h"
#include "ui/UiMonitors.h"

class MpDisplay;
class ofxDatGuiTextInput;
class ofxDatGuiDropdown;
struct ofxDatGuiTextInputEvent;
struct ofxDatGuiDropdownEvent;
struct ofxDatGuiButtonEvent;

class UiEditDisplay : public UiEditArea {
public:
    explicit UiEditDisplay(MpDisplay* display);

    void onTextInputEvent(ofxDatGuiTextInputEvent e);
    void ondropdown(ofxDatGuiDropdownEvent e);
    void onDeleteButton(ofxDatGuiButtonEvent e);

    MpDisplay* display;  // not owned; null after "Delete"
    ofxDatGuiTextInput* labelInput = nullptr;
    ofxDatGuiDropdown* projectorDropdown = nullptr;
    // The monitor of each dropdown option, in option order.
    std::vector<UiMonitorOption> options;

    std::function<void(MpDisplay*)> displayChanged;
    std::function<void(MpDisplay*)> deleted;
    std::function<void(MpDisplay*)> labelChanged;
};
