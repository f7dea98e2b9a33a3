/*
 * Builds the display panel's column in order: label input, monitor dropdown, a gap, then Delete.
 * Each widget event goes to one handler, which edits the MpDisplay and then calls the matching
 * callback if it is set. The options list keeps the dropdown's order, so an event's child index
 * maps back to its monitor.
 */
#include "UiEditDisplay.h"

#include "UiFrame.h"
#include "UiGuiTheme.h"
#include "mapping/MpDisplay.h"
#include "ofLog.h"
#include "ui/kit/IntCoord.h"

UiEditDisplay::UiEditDisplay(MpDisplay* display_) : UiEditArea("displayscroll", 6), display(display_) {
    width = 190;
    height = 300;
    scrollView->setWidth(intCoord(width - 20), 1.0f);
    scrollView->setHeight(intCoord(height - 20));

    labelInput = new ofxDatGuiTextInput("label", display->label);
    scrollView->attach(labelInput);
    labelInput->onTextInputEvent(this, &UiEditDisplay::onTextInputEvent);
    labelInput->setTheme(getGuiTheme());

    options = monitorOptions(connectedMonitors());
    std::vector<std::string> texts;
    for (const UiMonitorOption& o : options) texts.push_back(o.text);
    projectorDropdown = new ofxDatGuiDropdown("Select projector", texts);
    scrollView->attach(projectorDropdown);
    // A negative result means no option matches the display's index, and the dropdown is left with
    // nothing selected.
    const int preselected = optionOfMonitor(options, display->index);
    if (preselected >= 0)
        projectorDropdown->select(preselected);
    else
        ofLogWarning() << "display index is out of range";
    projectorDropdown->onDropdownEvent(this, &UiEditDisplay::ondropdown);
    projectorDropdown->setTheme(getGuiTheme());

    makeGap(scrollView->addBreak());

    ofxDatGuiButton* remove = scrollView->addButton("Delete");
    remove->onButtonEvent(this, &UiEditDisplay::onDeleteButton);
    remove->setTheme(getControlTheme());
}

void UiEditDisplay::onTextInputEvent(ofxDatGuiTextInputEvent e) {
    if (e.target != labelInput) {
        ofLogWarning() << "unknown input";
        return;
    }
    if (!display) return;
    display->label = e.text;
    if (labelChanged) labelChanged(display);
}

void UiEditDisplay::ondropdown(ofxDatGuiDropdownEvent e) {
    // A deleted panel and out-of-range child indices are ignored, so options[e.child] below is
    // always in range.
    if (!display || e.child < 0 || e.child >= int(options.size())) return;
    if (!chooseMonitor(*display, options[e.child].monitor, connectedMonitors())) {
        // Refused: the dropdown goes back to what the display is bound to.
        projectorDropdown->select(optionOfMonitor(options, display->index));
        return;
    }
    if (displayChanged) displayChanged(display);
}

void UiEditDisplay::onDeleteButton(ofxDatGuiButtonEvent) {
    if (!display) return;
    // The pointer is cleared before the callback runs, so any later event on this panel finds
    // display null and returns.
    MpDisplay* gone = display;
    display = nullptr;
    if (deleted) deleted(gone);
}
