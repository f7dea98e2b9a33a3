// ofxDatGuiScrollView: a scrolling column of widgets drawn through an
// off-screen buffer and clipped to the view's rectangle.
//
// Provides:
//   ofxDatGuiScrollView(name, visibleRows): a view of visibleRows button
//     rows (auto height) until setHeight fixes its height
//   the kit's own: add(label) (a button whose click goes to the view's
//     ofxDatGuiScrollViewEvent handler), get(index), getByName(name),
//     getNumItems(), clear(), setPosition, setWidth, setHeight, setTheme,
//     setBackgroundColor, update, draw, getScrollOffset, getBuffer
//   the editor's additions: attach(widget), addBreak, addButton, addSlider,
//     addToggle, addLabel, layout() (places the visible widgets only),
//     onToggleEvent (forwards toggle clicks to the view's handler) and the
//     wheel (onMouseScrolled, a listener of the window's mouse-scrolled
//     event at priority 0)
// Leaves out: horizontal scrolling, scroll bars, removing single widgets.
//
// The view owns every widget in it; pointers returned by the add functions
// stay valid until clear() or the view's destruction, and callers may
// re-theme such a widget and replace its handler. Widgets are placed in the
// view's own coordinates (0, y) and given the view's rectangle as mask.
//
// With auto height on, every change of width sizes the view to
// (spacing + theme height) x rows - spacing. The buffer is (re)allocated
// when it is drawn, at the view's size but never above the GL's maximum
// texture size (a list made for 1000 rows is about 33,000 pixels high until
// its owner sets the real height), and only when both sides are positive.
//
// Wheel: nothing unless the view holds widgets and the mouse is inside its
// rectangle (edges included). Each notch moves the column by 2 pixels, never
// above its top nor further than to show its last widget at the bottom.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofFbo.h"
#include "ofxDatGuiControls.h"

class ofMouseEventArgs;

class ofxDatGuiScrollView : public ofxDatGuiComponent {
public:
    ofxDatGuiScrollView(std::string name, int visibleRows = 6);
    ~ofxDatGuiScrollView() override;

    // ---- the kit's own ----------------------------------------------------
    ofxDatGuiButton* add(std::string label);
    ofxDatGuiComponent* get(int index) const;
    ofxDatGuiComponent* getByName(const std::string& name) const;
    int getNumItems() const { return static_cast<int>(children_.size()); }
    const std::vector<std::unique_ptr<ofxDatGuiComponent>>& getItems() const { return children_; }
    void clear();

    void setPosition(int x, int y) override;
    void setWidth(int width, float labelWidth) override;
    int getWidth() const override;
    int getHeight() const override;
    // Fixes the height: auto height goes off.
    void setHeight(int height);
    void setTheme(const ofxDatGuiTheme* theme) override;
    void setVisible(bool visible) override;

    // Updates every widget (the editor's panels update them themselves).
    void update(bool acceptEvents = true) override;
    void draw() override;

    const ofRectangle& getRect() const { return rect_; }
    int getScrollOffset() const { return scrollOffset_; }
    int getSpacing() const { return spacing_; }
    bool getAutoHeight() const { return autoHeight_; }
    const ofFbo& getBuffer() const { return buffer_; }

    // ---- the editor's additions --------------------------------------------
    // Appends widget, taking ownership (see the header comment).
    void attach(ofxDatGuiComponent* widget);
    ofxDatGuiBreak* addBreak();
    ofxDatGuiButton* addButton(std::string label);
    ofxDatGuiSlider* addSlider(std::string label, float min, float max, float value);
    ofxDatGuiToggle* addToggle(std::string label, bool checked);
    ofxDatGuiLabel* addLabel(std::string label);
    // Places the visible widgets from the scroll offset down; hidden ones
    // take no room. The panels call it every frame.
    void layout();
    void onToggleEvent(ofxDatGuiToggleEvent e);
    void onMouseScrolled(ofMouseEventArgs& e);

protected:
    void resizeToRows();
    int indexOf(const ofxDatGuiComponent* widget) const;
    void onButtonClick(ofxDatGuiButtonEvent e);

    std::vector<std::unique_ptr<ofxDatGuiComponent>> children_;
    ofRectangle rect_;
    ofFbo buffer_;
    ofColor viewBackground_;
    int scrollOffset_ = 0;
    int spacing_ = 0;
    int visibleRows_;
    bool autoHeight_ = true;

private:
    ofEventListener scrollListener_;
};
