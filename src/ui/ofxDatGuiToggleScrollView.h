// ofxDatGuiToggleScrollView: a scrolling list of toggles, one per row, as the
// display and shape panes show their displays and shapes.
//
// The view owns its toggles (add returns a plain pointer, valid for the
// view's life). Each new toggle is unchecked, placed under the last one and
// reports its clicks to the view, which hands them to
// toggleScrollViewEventCallback with the toggle's index; owners usually
// replace the toggle's own handler instead. The view does not update its
// toggles: the owner updates them each frame, and the view places them when
// they are added and when the wheel scrolls it.
//
// Size: with auto height (until setHeight) every width change sizes the view
// to (spacing + theme height) x rows - spacing. Its buffer is allocated when
// drawn, never above the GL's maximum texture size, and only when both sides
// are positive.
//
// Wheel: a listener of the current window's mouse-scrolled event at
// priority 0, from construction to destruction. Inside the rectangle (edges
// included) each notch moves the rows 2 pixels, between the top and the
// position that shows the last row at the bottom; every row is taken to be
// as high as the first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofFbo.h"
#include "ofxDatGui.h"

class ofMouseEventArgs;
class ofxDatGuiToggleScrollView;

struct ofxDatGuiToggleScrollViewEvent {
    int index;                           // the toggle's position in the list
    ofxDatGuiToggle* target;             // the toggle clicked
    ofxDatGuiToggleScrollView* parent;   // the list
};

class ofxDatGuiToggleScrollView : public ofxDatGuiComponent {
public:
    ofxDatGuiToggleScrollView(std::string name, int visibleRows);
    ~ofxDatGuiToggleScrollView() override;

    ofxDatGuiToggle* add(std::string label);
    int getNumItems() const { return static_cast<int>(toggles_.size()); }
    ofxDatGuiToggle* get(int index) const { return toggles_.at(index).get(); }

    void draw() override;
    void setPosition(int x, int y) override;
    void setTheme(const ofxDatGuiTheme* theme) override;
    void setWidth(int width, float labelWidth) override;
    int getWidth() const override;
    int getHeight() const override;
    // Fixes the height: auto height goes off.
    void setHeight(int height);
    // Passed on to every toggle.
    void setVisible(bool visible) override;

    void onMouseScrolled(ofMouseEventArgs& e);
    void onToggleEvent(ofxDatGuiToggleEvent e);

    const ofRectangle& getRect() const { return rect_; }
    int getScrollOffset() const { return scrollOffset_; }
    int getSpacing() const { return spacing_; }
    bool getAutoHeight() const { return autoHeight_; }
    const ofFbo& getBuffer() const { return buffer_; }

    // Empty unless an owner sets it; see the header comment.
    std::function<void(ofxDatGuiToggleScrollViewEvent)> toggleScrollViewEventCallback;

private:
    void resizeToRows();

    std::vector<std::unique_ptr<ofxDatGuiToggle>> toggles_;
    ofFbo buffer_;
    ofRectangle rect_;
    ofColor viewBackground_;
    int scrollOffset_ = 0;
    int spacing_ = 0;
    int visibleRows_;
    bool autoHeight_ = true;
    ofEventListener scrollListener_;
};
