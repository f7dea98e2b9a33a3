// UiEditArea: the base of the display and shape property panels, which
// share the place below the list panes; the editor keeps one at a time and
// deletes it through this base.
//
// Both panels are a dark frame around a scrolling column of widgets
// (`scrollView`, which owns them). From construction to destruction a panel
// listens to the update and draw events of the window current at
// construction, at priority 200: each frame the column is laid out (hidden
// widgets take no room) and its widgets take the mouse; the frame and the
// column are drawn. After a "Delete" the editor hides `scrollView`; the
// panel then draws only its frame until it is replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofEvent.h"
#include "ofxDatGuiScrollView.h"

class ofEventArgs;

class UiEditArea {
public:
    virtual ~UiEditArea();
    UiEditArea(const UiEditArea&) = delete;
    UiEditArea& operator=(const UiEditArea&) = delete;

    // Stores x and y and moves the column to (x + 10, y + 10).
    void setPosition(int x, int y);
    // The column gets width - 20 with an 80-pixel label column and the fixed
    // height height - 20.
    void setSize(float width, float height);

    void update(ofEventArgs&);
    void draw(ofEventArgs&);

    int32_t x = 20;
    int32_t y = 500;
    float width = 0;
    float height = 0;
    std::unique_ptr<ofxDatGuiScrollView> scrollView;

protected:
    UiEditArea(const std::string& viewName, int visibleRows);

private:
    ofEventListener updateListener, drawListener;
};
