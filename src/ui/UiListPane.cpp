/*
 * Shared machinery for the display and shape panes. The constructor registers the frame listeners
 * and creates the button column; derived panes add buttons and call rebuildList, which replaces
 * the scroll view and its toggles. Toggle clicks are passed on by id through onToggleClicked.
 * rebuildList must run before setPosition, setVisible or draw, all of which use `list`. update()
 * copes with a handler that rebuilds the list in the middle of a frame.
 */
#include "UiListPane.h"

#include <set>

#include "UiFrame.h"
#include "UiGuiTheme.h"
#include "ofCoreEvents.h"
#include "ofUtils.h"
#include "ui/kit/IntCoord.h"

namespace {
constexpr int kPriority = 200;
// The row count is passed to the scroll view's constructor; the pane's own height then limits what
// shows.
constexpr int kListRows = 1000;  // the fixed height below sizes the list
}  // namespace

UiListPane::UiListPane(MpMapping* mapping_, std::string listName_)
    : mapping(mapping_), listName(std::move(listName_)) {
    updateListener = ofEvents().update.newListener(this, &UiListPane::update, kPriority);
    drawListener = ofEvents().draw.newListener(this, &UiListPane::draw, kPriority);
    // The buttons start at (x, y), which is (0, 0) until setPosition adds the 10-pixel inset.
    buttons = std::make_unique<ofxDatGui>(intCoord(x), intCoord(y));
}

UiListPane::~UiListPane() {
    updateListener.unsubscribe();
    drawListener.unsubscribe();
}

void UiListPane::addButton(const std::string& label, const std::string& image, std::function<void()> onClick) {
    ofxDatGuiButton* button = buttons->addButton(label);
    button->loadImage(ofToDataPath(image, true), true);
    button->setTheme(getPaneButtonTheme());
    // The lambda owns the callback and ignores the event's contents.
    button->onButtonEvent([onClick = std::move(onClick)](ofxDatGuiButtonEvent) { onClick(); });
}

void UiListPane::rebuildList(const std::vector<Entry>& entries, bool keepChecked) {
    std::set<std::string> checked;
    // Checked ids are read from the old toggles before the list that owns them is replaced.
    if (keepChecked)
        for (ofxDatGuiToggle* t : toggles)
            if (t->getChecked()) checked.insert(t->getName());
    toggles.clear();
    // Bumping the generation tells an update() loop already in progress to stop touching the old
    // toggles.
    ++listGeneration;

    // With the fixed width of 190 the list is 120 pixels wide starting at x + 60, which leaves 10
    // pixels on the right; its height is 400 - 20 = 380.
    const int w = intCoord(width - 70);
    list = std::make_unique<ofxDatGuiToggleScrollView>(listName, kListRows);
    list->setTheme(getPaneListTheme());
    list->setPosition(intCoord(x + 60), intCoord(y + 10));
    list->setWidth(w, 1.0f);
    list->setHeight(intCoord(height - 20));
    for (const Entry& e : entries) {
        ofxDatGuiToggle* toggle = list->add(e.label);
        toggle->onToggleEvent(this, &UiListPane::onToggleEvent);
        toggle->setName(e.id);
        toggle->setTheme(getPaneListTheme());
        toggle->setWidth(w, 1.0f);
        // Without keepChecked the set is empty, so every new toggle starts unchecked.
        toggle->setChecked(checked.count(e.id) > 0);
        toggles.push_back(toggle);
    }
    // The new list takes on the pane's current visibility.
    buttons->setVisible(visible);
    list->setVisible(visible);
}

void UiListPane::onToggleEvent(ofxDatGuiToggleEvent e) {
    if (onToggleClicked) onToggleClicked(e.target->getName());
}

void UiListPane::setPosition(float x_, float y_) {
    x = x_;
    y = y_;
    buttons->setPosition(intCoord(x + 10), intCoord(y + 10));
    list->setPosition(intCoord(x + 60), intCoord(y + 10));
}

void UiListPane::setVisible(bool visible_) {
    visible = visible_;
    buttons->setVisible(visible);
    list->setVisible(visible);
}

void UiListPane::update(ofEventArgs&) {
    buttons->update();
    // A handler may rebuild the list (a refresh), so walk a copy.
    const std::vector<ofxDatGuiToggle*> current = toggles;
    const unsigned generation = listGeneration;
    for (ofxDatGuiToggle* t : current) {
        // Once a toggle's handler has rebuilt the list, the remaining pointers in `current` belong
        // to the replaced scroll view, so the loop stops.
        if (listGeneration != generation) break;
        t->update(true);
    }
}

void UiListPane::draw(ofEventArgs&) {
    // The list is drawn whether or not the pane is visible; its own visibility, set by setVisible,
    // decides what appears.
    if (visible) drawUiFrame(x, y, width, height);
    list->draw();
}
