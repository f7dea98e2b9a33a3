// What the display pane and the shape pane share: a dark 190 x 400 frame
// with a column of icon buttons that create objects on its left and, on its
// right, a scrolling list with one toggle per object (label shown, id as the
// toggle's name; the checked toggles are the selection).
//
// Not used on its own: UiProjectorPane and UiShapePane derive from it. The
// pane listens to the update and draw events of the window current at
// construction (the main window), at priority 200, until it is destroyed,
// so it is never copied or moved. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofxDatGui.h"
#include "ofxDatGuiToggleScrollView.h"

class MpMapping;
class ofEventArgs;

class UiListPane {
public:
    UiListPane(const UiListPane&) = delete;
    UiListPane& operator=(const UiListPane&) = delete;

    // Moves the buttons to (x + 10, y + 10) and the list to (x + 60, y + 10).
    void setPosition(float x, float y);
    // Shows or hides the buttons and the list (and so every toggle).
    void setVisible(bool visible);

    // Frame listeners: the buttons and every toggle take the mouse; the
    // frame, then the list, are drawn while visible.
    void update(ofEventArgs&);
    void draw(ofEventArgs&);

    float x = 0, y = 0;
    const float width = 190, height = 400;
    bool visible = true;
    MpMapping* mapping;  // not owned
    std::unique_ptr<ofxDatGui> buttons;
    std::unique_ptr<ofxDatGuiToggleScrollView> list;
    std::vector<ofxDatGuiToggle*> toggles;  // list's, in list order

protected:
    UiListPane(MpMapping* mapping, std::string listName);
    ~UiListPane();

    // One icon button (label, image file in the data folder) under the others.
    void addButton(const std::string& label, const std::string& image, std::function<void()> onClick);

    // Rebuilds the list with one unchecked toggle per (label, id), in order.
    // With keepChecked, the toggles whose ids were checked before are checked
    // again (ids that are gone are not).
    struct Entry {
        std::string label;
        std::string id;
    };
    void rebuildList(const std::vector<Entry>& entries, bool keepChecked);

    // Called with the toggle's name when the user clicks one.
    std::function<void(const std::string&)> onToggleClicked;

private:
    void onToggleEvent(ofxDatGuiToggleEvent e);

    std::string listName;
    unsigned listGeneration = 0;  // counts rebuilds, for update()
    ofEventListener updateListener, drawListener;
};
