/*
 * Builds the shape panel's column from the selection and wires each widget to a handler that
 * writes MpShape fields directly. The single-shape group is built only when one shape is selected,
 * and the soft-edge group only when every shape is a quad. The label, Delete and flip handlers go
 * through firstShape, while the toggle and sliders loop over shapes. Delete empties both, so later
 * events change nothing.
 */
#include "UiEditShape.h"

#include "UiFrame.h"
#include "UiGuiTheme.h"
#include "mapping/MpShape.h"
#include "ofLog.h"
#include "ui/UiSoftEdge.h"

UiEditShape::UiEditShape(std::vector<MpShape*> shapes_)
    : UiEditArea("scroll", 1000), shapes(std::move(shapes_)), firstShape(shapes.at(0)) {
    // setSize later replaces this height with height - 20.
    scrollView->setHeight(380);

    if (shapes.size() == 1) {
        labelInput = new ofxDatGuiTextInput("label", firstShape->label);
        scrollView->attach(labelInput);
        labelInput->setTheme(getGuiTheme());
        labelInput->onTextInputEvent(this, &UiEditShape::onTextInputEvent);
        makeGap(scrollView->addBreak());

        ofxDatGuiButton* remove = scrollView->addButton("Delete");
        remove->setTheme(getControlTheme());
        remove->onButtonEvent(this, &UiEditShape::onDeleteButton);
        makeGap(scrollView->addBreak());

        std::vector<std::string> flips = {"Flip: None", "Flip: Horizontal"};
        // Options are appended in flip-type order, so a dropdown index equals the flip type it
        // stands for.
        if (isQuadType(*firstShape)) flips.insert(flips.end(), {"Flip: Vertical", "Flip: HV"});
        flipDropdown = new ofxDatGuiDropdown("Flip", flips);
        scrollView->attach(flipDropdown);
        // A flip type without an option (2 or 3 on a triangle) selects none.
        flipDropdown->select(firstShape->flipType);
        flipDropdown->onDropdownEvent(this, &UiEditShape::onDropdownEvent);
        flipDropdown->setTheme(getGuiTheme());
    }

    if (allQuads()) {
        makeGap(scrollView->addBreak());
        softEdgeToggle = scrollView->addToggle("Soft Edge", firstShape->softEdge);
        softEdgeToggle->setTheme(getControlTheme());
        softEdgeToggle->onToggleEvent(this, &UiEditShape::onSoftEdgeToggle);

        autoSetupButton = scrollView->addButton("Auto Setup");
        autoSetupButton->setTheme(getControlTheme());
        autoSetupButton->onButtonEvent(this, &UiEditShape::onAutoSetupButton);

        topWidthSlider = addEdgeSlider("Top Width", &MpShape::topWidth);
        topValueSlider = addEdgeSlider("Top Value", &MpShape::topValue);
        bottomWidthSlider = addEdgeSlider("Bottom Width", &MpShape::bottomWidth);
        bottomValueSlider = addEdgeSlider("Bottom Value", &MpShape::bottomValue);
        rightWidthSlider = addEdgeSlider("Right Width", &MpShape::rightWidth);
        rightValueSlider = addEdgeSlider("Right Value", &MpShape::rightValue);
        leftWidthSlider = addEdgeSlider("Left Width", &MpShape::leftWidth);
        leftValueSlider = addEdgeSlider("Left Value", &MpShape::leftValue);
        // Applied after every slider exists, so a first shape with soft edge off starts with Auto
        // Setup and all eight sliders hidden.
        setSoftEdgeControlsVisible(firstShape->softEdge);
    }
}

// Makes a 0 to 1 slider that starts at the first shape's value, and copies each change into the
// same field of every selected shape through the member pointer. For example, with
// &MpShape::topWidth, moving to 0.25 sets topWidth to 0.25 on each shape.
ofxDatGuiSlider* UiEditShape::addEdgeSlider(const char* label, double MpShape::*field) {
    ofxDatGuiSlider* slider = scrollView->addSlider(label, 0, 1, float(firstShape->*field));
    slider->setTheme(getControlTheme());
    // The event's value is single precision; the record keeps doubles.
    slider->onSliderEvent([this, field](ofxDatGuiSliderEvent e) {
        for (MpShape* shape : shapes) shape->*field = double(e.value);
    });
    return slider;
}

bool UiEditShape::allQuads() const {
    for (const MpShape* shape : shapes)
        if (!isQuadType(*shape)) return false;
    return true;
}

void UiEditShape::setSoftEdgeControlsVisible(bool visible) {
    // autoSetupButton is null unless the soft-edge group was built, so this returns before
    // touching any null slider.
    if (!autoSetupButton || !allQuads()) return;
    for (ofxDatGuiComponent* w : std::initializer_list<ofxDatGuiComponent*>{
             autoSetupButton, topWidthSlider, topValueSlider, bottomWidthSlider, bottomValueSlider,
             rightWidthSlider, rightValueSlider, leftWidthSlider, leftValueSlider})
        w->setVisible(visible);
}

void UiEditShape::autoSetupSoftEdge() { ::autoSetupSoftEdge(shapes); }

void UiEditShape::onTextInputEvent(ofxDatGuiTextInputEvent e) {
    if (e.target != labelInput) {
        ofLogWarning() << "unknown input";
        return;
    }
    if (!firstShape) return;
    firstShape->label = e.text;
    if (labelChanged) labelChanged(firstShape);
}

void UiEditShape::onDeleteButton(ofxDatGuiButtonEvent) {
    if (!firstShape) return;
    MpShape* gone = firstShape;
    firstShape = nullptr;
    // The toggle and slider handlers loop over shapes, so clearing it makes them do nothing after
    // Delete.
    shapes.clear();
    if (deleted) deleted(gone);
}

void UiEditShape::onDropdownEvent(ofxDatGuiDropdownEvent e) {
    if (!firstShape) return;
    ofLogNotice() << "change flip type:" << e.child;
    // The option index is stored as the flip type; picking HV on a quad stores 3.
    firstShape->flipType = e.child;
    firstShape->updateHomography();
}

void UiEditShape::onSoftEdgeToggle(ofxDatGuiToggleEvent e) {
    for (MpShape* shape : shapes) shape->softEdge = e.checked;
    setSoftEdgeControlsVisible(e.checked);
}

void UiEditShape::onAutoSetupButton(ofxDatGuiButtonEvent) { autoSetupSoftEdge(); }
