// Buttons, toggles, labels and breaks: the widgets that are one row with a
// label. (The button's image loading is with the editor's additions.)
#include <algorithm>
#include <cmath>

#include "ofGraphics.h"
#include "ofxDatGuiControls.h"

// ---- button ------------------------------------------------------------------

ofxDatGuiButton::ofxDatGuiButton(std::string label) : ofxDatGuiButton(std::move(label), ofxDatGuiType::BUTTON) {}

// This constructor lets the toggle reuse the button's click handling under its own type tag.
ofxDatGuiButton::ofxDatGuiButton(std::string label, ofxDatGuiType type) : ofxDatGuiComponent(std::move(label), type) {}

void ofxDatGuiButton::onMouseRelease(const glm::vec2&, bool inside) {
    // mouseDown_ is only set by a press inside the widget. A click therefore needs both the press
    // and the release on the button, and sliding off before release cancels it.
    if (inside) dispatchClick();
}

// Virtual: the toggle overrides it to flip its state first.
void ofxDatGuiButton::dispatchClick() {
    if (ButtonEventCallback) {
        ButtonEventCallback(ofxDatGuiButtonEvent(this));
    } else {
        ofxDatGuiLog::warnHandlerNotSet();
    }
}

void ofxDatGuiButton::draw() {
    if (!visible_) return;
    ofPushStyle();
    if (imageLoaded_) {
        // The picture replaces the whole button, stretched over it, untinted.
        ofSetColor(255, 255, 255, 255);
        image_->draw(x_, y_, width_, height_);
    } else {
        // The shapes are collected in the one shared batch and painted in a single draw call.
        // Later shapes cover earlier ones (background, then stripe, then border), and the label
        // text goes on top.
        Shapes& s = shapes();
        addBackground(s, backgroundForState());
        addStripe(s, theme_->stripe.button);
        addBorder(s);
        s.draw();
        drawLabel();
    }
    ofPopStyle();
}

// ---- toggle ------------------------------------------------------------------

ofxDatGuiToggle::ofxDatGuiToggle(std::string label, bool checked)
    : ofxDatGuiButton(std::move(label), ofxDatGuiType::TOGGLE), checked_(checked) {}

void ofxDatGuiToggle::dispatchClick() {
    // The state flips before dispatch, so the event carries the new value. It also flips when no
    // handler is set.
    checked_ = !checked_;
    if (ToggleEventCallback) {
        ToggleEventCallback(ofxDatGuiToggleEvent(this, checked_));
    } else {
        ofxDatGuiLog::warnHandlerNotSet();
    }
}

void ofxDatGuiToggle::draw() {
    if (!visible_) return;
    ofPushStyle();
    Shapes& s = shapes();
    addBackground(s, backgroundForState());
    // The check box at the right end of the row.
    const float box = std::round(std::max(6.f, std::min(16.f, height_ - 2 * (theme_->layout.padding + 4))));
    // The box's right edge sits textIndent pixels in from the widget's right edge.
    const float bx = x_ + width_ - box - theme_->layout.textIndent;
    const float by = std::round(y_ + (height_ - box) / 2.f);
    if (checked_) {
        s.rect(bx, by, box, box, theme_->color.icon);
    } else {
        // The unchecked state is a one-pixel outline in the same icon colour.
        s.frame(bx, by, box, box, 1, theme_->color.icon);
    }
    addStripe(s, theme_->stripe.toggle);
    addBorder(s);
    s.draw();
    drawLabel();
    ofPopStyle();
}

// ---- label -------------------------------------------------------------------

ofxDatGuiLabel::ofxDatGuiLabel(std::string label) : ofxDatGuiComponent(std::move(label), ofxDatGuiType::LABEL) {}

void ofxDatGuiLabel::draw() {
    if (!visible_) return;
    ofPushStyle();
    Shapes& s = shapes();
    // Uses the plain background rather than backgroundForState(), so a label does not highlight
    // under the mouse.
    addBackground(s, background_);
    addStripe(s, theme_->stripe.label);
    addBorder(s);
    s.draw();
    drawLabel();
    ofPopStyle();
}

// ---- break -------------------------------------------------------------------

ofxDatGuiBreak::ofxDatGuiBreak() : ofxDatGuiComponent("break", ofxDatGuiType::BREAK) {
    // theme_ here is the default theme set by the base constructor.
    height_ = static_cast<int>(theme_->layout.breakHeight);
    background_ = theme_->color.guiBackground;
}

void ofxDatGuiBreak::setTheme(const ofxDatGuiTheme* theme) {
    // The base setTheme resets height_ to the row height and the background to the widget colour,
    // so the break's own values are applied again after it.
    ofxDatGuiComponent::setTheme(theme);
    height_ = static_cast<int>(theme_->layout.breakHeight);
    background_ = theme_->color.guiBackground;
}

void ofxDatGuiBreak::draw() {
    // A break with zero opacity draws nothing.
    if (!visible_ || opacity_ <= 0) return;
    Shapes& s = shapes();
    addBackground(s, background_);
    s.draw();
}
