// ofxDatGuiControls: the kit's widgets.
//
// Provides:
//   ofxDatGuiButton(label): a click reports ofxDatGuiButtonEvent; with an
//     image loaded (loadImage, or setImage with one read by readImage and
//     kept by the caller) it draws the image stretched over itself
//   ofxDatGuiToggle(label, checked): a click flips the state, then reports
//     ofxDatGuiToggleEvent; setChecked, getChecked, toggle
//   ofxDatGuiSlider(label, min, max[, value]) or bound to an
//     ofParameter<float>: a press or drag on the bar sets the value and
//     reports ofxDatGuiSliderEvent (and sets the parameter, whose listeners
//     run); setValue clamps and reports nothing; setMin, setMax, setPrecision
//   ofxDatGuiTextInput(label, text): a click focuses it; typed UTF-8 text,
//     Backspace, Delete, Left, Right, Home and End edit it; Return reports
//     ofxDatGuiTextInputEvent and keeps the focus; setText, getText;
//     isAnyFocused() for key handlers that must leave typing alone
//   ofxDatGuiDropdown(label, options): a press opens it, a press on an
//     option selects it, closes and reports ofxDatGuiDropdownEvent; while
//     open it is taller (one row per option), so rows below move; select,
//     getSelectedIndex, expand, collapse, getIsExpanded
//   ofxDatGuiLabel(label), ofxDatGuiBreak() with setHeight
// Leaves out: colour pickers, matrices, 2D pads, wave monitors, folders,
//   value plotters, text-input selection with the mouse, copy and paste,
//   slider value typing, keyboard input on sliders.
//
// A widget made without a theme has ofxDatGuiTheme::defaultTheme().
// Hover and press colours come from the theme.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofImage.h"
#include "ofxDatGuiComponent.h"

template <class T>
class ofParameter;
class ofKeyEventArgs;

class ofxDatGuiButton : public ofxDatGuiComponent {
public:
    explicit ofxDatGuiButton(std::string label);
    void draw() override;

    // Loads the image the button shows instead of itself. With useDataPath
    // false the path is taken unchanged (absolute, or relative to the working
    // folder); data-path resolution is on again afterwards. A failed load
    // logs "image load failed" and the button draws as a plain button. A
    // picture longer than 512 pixels on a side is kept shrunk to 512 on its
    // longer side (the button shows it far smaller anyway).
    void loadImage(const std::string& path, bool useDataPath = true);
    // Reads a picture as loadImage does (same path rules, shrinking and
    // warning), for a caller that keeps it to show on buttons made later;
    // null when the file does not load.
    static std::shared_ptr<ofImage> readImage(const std::string& path, bool useDataPath = true);
    // Shows `image` as loadImage would, sharing it instead of copying: buttons
    // that show the same image share one texture, uploaded once. Null or
    // empty: the button draws as a plain button.
    void setImage(std::shared_ptr<const ofImage> image);
    bool isImageLoaded() const { return imageLoaded_; }
    // An empty image when none is loaded.
    const ofImage& getImage() const;

protected:
    ofxDatGuiButton(std::string label, ofxDatGuiType type);
    void onMouseRelease(const glm::vec2& local, bool inside) override;
    // A completed click: reports it (the toggle flips first).
    virtual void dispatchClick();

    std::shared_ptr<const ofImage> image_;
    bool imageLoaded_ = false;
};

class ofxDatGuiToggle : public ofxDatGuiButton {
public:
    explicit ofxDatGuiToggle(std::string label, bool checked = false);
    void draw() override;

    void setChecked(bool checked) { checked_ = checked; }
    bool getChecked() const { return checked_; }
    void toggle() { checked_ = !checked_; }

protected:
    void dispatchClick() override;

private:
    bool checked_;
};

class ofxDatGuiSlider : public ofxDatGuiComponent {
public:
    // The value starts in the middle of the range.
    ofxDatGuiSlider(std::string label, float min, float max);
    ofxDatGuiSlider(std::string label, float min, float max, double value);
    // Label, range and value from the parameter; the slider then follows
    // changes of the parameter made elsewhere, and sets it when dragged. The
    // parameter's value is shared, so a copy of the parameter may go away.
    explicit ofxDatGuiSlider(ofParameter<float>& parameter);
    ~ofxDatGuiSlider() override;

    void draw() override;

    // Clamped to the range; reports nothing.
    void setValue(double value);
    double getValue() const { return value_; }
    // 0 to 1 across the range.
    float getScale() const;
    void setMin(float min);
    void setMax(float max);
    float getMin() const { return min_; }
    float getMax() const { return max_; }
    // Decimals of the value text (2 by default).
    void setPrecision(int precision) { precision_ = precision; }

protected:
    void onMousePress(const glm::vec2& local) override;
    void onMouseDrag(const glm::vec2& local) override;

private:
    void setFromMouse(float localX, bool always);
    float barLeft() const;
    float barWidth() const;

    float min_, max_;
    double value_;
    int precision_ = 2;
    std::unique_ptr<ofParameter<float>> parameter_;
    ofEventListener parameterListener_;
};

class ofxDatGuiTextInput : public ofxDatGuiComponent {
public:
    explicit ofxDatGuiTextInput(std::string label, std::string text = "");
    ~ofxDatGuiTextInput() override;

    void draw() override;

    void setText(std::string text);
    const std::string& getText() const { return text_; }
    // The caret, in bytes from the start of the text.
    std::size_t getCursor() const { return cursor_; }
    void setFocused(bool focused) override;
    void setVisible(bool visible) override;

    // Whether any text input of the kit has the keyboard now.
    static bool isAnyFocused();

    // Key handling, as the key listener calls it; true when the key was used.
    bool keyPressed(int key, std::uint32_t codepoint);

protected:
    void onMousePress(const glm::vec2& local) override;
    void onFocusLost() override;

private:
    void onKey(ofKeyEventArgs& args);
    std::string shown(const std::string& text) const;

    std::string text_;
    std::size_t cursor_ = 0;
    ofEventListener keyListener_;
};

class ofxDatGuiDropdown : public ofxDatGuiComponent {
public:
    ofxDatGuiDropdown(std::string label, const std::vector<std::string>& options);

    void draw() override;
    int getHeight() const override;

    // Shows option index as the choice without reporting; out of range
    // clears the choice (the label shows again).
    void select(int index);
    int getSelectedIndex() const { return selected_; }
    int getNumOptions() const { return static_cast<int>(options_.size()); }
    const std::string& getOptionLabel(int index) const { return options_.at(index); }

    void expand() { expanded_ = true; }
    void collapse() { expanded_ = false; }
    void toggle() { expanded_ = !expanded_; }
    bool getIsExpanded() const { return expanded_; }

    void setParentIndex(int index) { parentIndex_ = index; }

protected:
    void onMousePress(const glm::vec2& local) override;
    void onFocusLost() override;
    bool hitTest(float windowX, float windowY) const override;

private:
    int rowHeight() const;

    std::vector<std::string> options_;
    int selected_ = -1;
    bool expanded_ = false;
    int parentIndex_ = -1;
};

class ofxDatGuiLabel : public ofxDatGuiComponent {
public:
    explicit ofxDatGuiLabel(std::string label);
    void draw() override;
};

// A gap between widgets, as high as the theme's break height.
class ofxDatGuiBreak : public ofxDatGuiComponent {
public:
    ofxDatGuiBreak();
    void setTheme(const ofxDatGuiTheme* theme) override;
    void setHeight(int height) { height_ = height; }
    void draw() override;
};
