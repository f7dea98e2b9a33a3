// ofxDatGui: the widget kit of the panes and property panels, and its panel.
//
// Provides:
//   everything of ofxDatGuiTheme.h, ofxDatGuiEvents.h, ofxDatGuiComponent.h,
//     ofxDatGuiControls.h and ofxDatGuiScrollView.h
//   ofxDatGui(x, y): a panel, a column of widgets one below the other with
//     the theme's vertical margin between them: addButton, addToggle,
//     addSlider (range, or an ofParameter<float>), addTextInput, addDropdown,
//     addLabel, addBreak; setPosition, getX, getY, setWidth(width,
//     labelWidth), getWidth, getHeight, setTheme, setVisible, getVisible,
//     setOpacity, setAutoDraw, update, draw; the panel-wide handler slots
//     (onButtonEvent, ... as on every widget) that the widgets added to it
//     report to unless their own slot is set again
//   ofxDatGui::setMouseCaptureQuery(query): ofxDatGuiInput::setCaptureQuery
// Leaves out: headers and footers, folders, anchors, dragging panels,
//   collapsing, the panel-wide getters by label, the kit's other widgets.
//
// Every panel listens to its window's events (those of the window current at
// construction): update at priority 0, so panels update before the
// application; draw at priority 200. The first panel in the stacking order
// (the oldest alive) draws in its own draw listener, among the application's
// listeners of that priority in registration order; every other panel draws
// after all of them, in stacking order. setAutoDraw(false) stops both; the
// owner then calls update() and draw() itself (calling them as well as the
// listeners is harmless: each press is handled once). A hidden panel neither
// takes the mouse nor draws, and what it did not take stays lost when it is
// shown again.
//
// The panel owns its widgets; the pointers the add functions return stay
// valid for the panel's life.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofxDatGuiComponent.h"
#include "ofxDatGuiControls.h"
#include "ofxDatGuiEvents.h"
#include "ofxDatGuiScrollView.h"
#include "ofxDatGuiTheme.h"

class ofEventArgs;

class ofxDatGui : public ofxDatGuiInteractiveObject {
public:
    explicit ofxDatGui(int x = 0, int y = 0);
    ~ofxDatGui() override;
    ofxDatGui(const ofxDatGui&) = delete;
    ofxDatGui& operator=(const ofxDatGui&) = delete;

    ofxDatGuiButton* addButton(std::string label);
    ofxDatGuiToggle* addToggle(std::string label, bool checked = false);
    ofxDatGuiSlider* addSlider(std::string label, float min, float max);
    ofxDatGuiSlider* addSlider(std::string label, float min, float max, double value);
    ofxDatGuiSlider* addSlider(ofParameter<float>& parameter);
    ofxDatGuiTextInput* addTextInput(std::string label, std::string text = "");
    ofxDatGuiDropdown* addDropdown(std::string label, const std::vector<std::string>& options);
    ofxDatGuiLabel* addLabel(std::string label);
    ofxDatGuiBreak* addBreak();

    int getNumItems() const { return static_cast<int>(items_.size()); }
    ofxDatGuiComponent* get(int index) const { return items_.at(index).get(); }

    void setPosition(int x, int y);
    int getX() const { return x_; }
    int getY() const { return y_; }
    // Every widget's width and label column (see ofxDatGuiComponent).
    void setWidth(int width, float labelWidth = 0.35f);
    int getWidth() const { return width_; }
    int getHeight() const;
    // Themes every widget, present and future.
    void setTheme(const ofxDatGuiTheme* theme);
    void setVisible(bool visible) { visible_ = visible; }
    bool getVisible() const { return visible_; }
    // Of the panel's background.
    void setOpacity(float opacity) { opacity_ = opacity; }
    void setAutoDraw(bool autoDraw) { autoDraw_ = autoDraw; }

    void update();
    void draw();

    static void setMouseCaptureQuery(std::function<bool()> query) {
        ofxDatGuiInput::setCaptureQuery(std::move(query));
    }

private:
    template <class W>
    W* adopt(std::unique_ptr<W> widget);
    void place();
    void onUpdate(ofEventArgs&);
    void onDraw(ofEventArgs&);
    void onDrawAfter(ofEventArgs&);
    bool isFront() const;

    std::vector<std::unique_ptr<ofxDatGuiComponent>> items_;
    const ofxDatGuiTheme* theme_;
    int x_, y_;
    int width_;
    float labelWidth_;
    bool visible_ = true;
    bool autoDraw_ = true;
    float opacity_ = 1;
    ofEventListener updateListener_, drawListener_, drawAfterListener_;
};
