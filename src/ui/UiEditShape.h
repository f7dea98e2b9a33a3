// UiEditShape: the property panel of the shapes selected in the shape pane.
// It edits the MpShape records in place. Which widgets it shows depends on
// the selection:
//   exactly one shape   "label", "Delete", "Flip" (None, Horizontal, and for
//                       a quad also Vertical and HV)
//   only quads          "Soft Edge", and while it is checked "Auto Setup"
//                       and the eight width and value sliders
// so one quad gets both groups, several quads the soft-edge group, one
// triangle the first group and a mixed selection nothing. Label, "Delete"
// and flip act on the one shape; "Soft Edge" and the sliders write every
// selected shape. The controls start from the first shape's values and are
// not refreshed by "Auto Setup" (the panel shows the new values when it is
// built again).
//
// The editor sets the callbacks, then calls setPosition(10, 560) and
// setSize(190, 300):
//   labelChanged(shape)  the label was edited (refresh(true) the shape pane)
//   deleted(shape)       "Delete": remove it from the model and hide
//                        scrollView; the panel forgets its shapes
#pragma once

#include <functional>
#include <vector>

#include "UiEditArea.h"

class MpShape;
class ofxDatGuiButton;
class ofxDatGuiDropdown;
class ofxDatGuiSlider;
class ofxDatGuiTextInput;
class ofxDatGuiToggle;
struct ofxDatGuiButtonEvent;
struct ofxDatGuiDropdownEvent;
struct ofxDatGuiSliderEvent;
struct ofxDatGuiTextInputEvent;
struct ofxDatGuiToggleEvent;

class UiEditShape : public UiEditArea {
public:
    // shapes: the selection in list order, never empty.
    explicit UiEditShape(std::vector<MpShape*> shapes);

    // Whether every selected shape is a quad.
    bool allQuads() const;
    // Shows or hides "Auto Setup" and the sliders; only when allQuads().
    void setSoftEdgeControlsVisible(bool visible);
    // The soft edges of the selected quads from the overlaps of their input
    // rectangles (see UiSoftEdge.h).
    void autoSetupSoftEdge();

    void onTextInputEvent(ofxDatGuiTextInputEvent e);
    void onDeleteButton(ofxDatGuiButtonEvent e);
    void onDropdownEvent(ofxDatGuiDropdownEvent e);
    void onSoftEdgeToggle(ofxDatGuiToggleEvent e);
    void onAutoSetupButton(ofxDatGuiButtonEvent e);

    std::vector<MpShape*> shapes;  // not owned; empty after "Delete"
    MpShape* firstShape;           // null after "Delete"
    ofxDatGuiTextInput* labelInput = nullptr;
    ofxDatGuiDropdown* flipDropdown = nullptr;
    ofxDatGuiToggle* softEdgeToggle = nullptr;
    ofxDatGuiButton* autoSetupButton = nullptr;
    ofxDatGuiSlider* topWidthSlider = nullptr;
    ofxDatGuiSlider* topValueSlider = nullptr;
    ofxDatGuiSlider* bottomWidthSlider = nullptr;
    ofxDatGuiSlider* bottomValueSlider = nullptr;
    ofxDatGuiSlider* rightWidthSlider = nullptr;
    ofxDatGuiSlider* rightValueSlider = nullptr;
    ofxDatGuiSlider* leftWidthSlider = nullptr;
    ofxDatGuiSlider* leftValueSlider = nullptr;

    std::function<void(MpShape*)> deleted;
    std::function<void(MpShape*)> labelChanged;

private:
    ofxDatGuiSlider* addEdgeSlider(const char* label, double MpShape::*field);
};
