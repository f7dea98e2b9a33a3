/*
 * A dropdown is a head row plus, while expanded, one row of the same height per option below it.
 * Its height grows while it is open, so a panel's place() moves the rows beneath. A press on the
 * head opens or closes it. A press on an option selects it and reports the dropdown's index in its
 * parent together with the choice. Losing focus, which the base update triggers on a press
 * elsewhere, closes it.
 */
#include <algorithm>

#include "ofGraphics.h"
#include "ofxDatGuiControls.h"

ofxDatGuiDropdown::ofxDatGuiDropdown(std::string label, const std::vector<std::string>& options)
    : ofxDatGuiComponent(std::move(label), ofxDatGuiType::DROPDOWN), options_(options) {}

int ofxDatGuiDropdown::rowHeight() const { return height_; }

int ofxDatGuiDropdown::getHeight() const {
    // For example, three options with 26-pixel rows give 104 pixels while open and 26 while
    // closed.
    return expanded_ ? rowHeight() * (1 + static_cast<int>(options_.size())) : rowHeight();
}

// The base test already uses the virtual getHeight(), so an open list is clickable across its
// options.
bool ofxDatGuiDropdown::hitTest(float wx, float wy) const { return ofxDatGuiComponent::hitTest(wx, wy); }

// Any index out of range, negative included, clears the choice to -1.
void ofxDatGuiDropdown::select(int index) { selected_ = index >= 0 && index < getNumOptions() ? index : -1; }

void ofxDatGuiDropdown::onMousePress(const glm::vec2& local) {
    // Row 0 is the head. With y_ = 100 and h = 26, local y 140 gives 40 / 26 = 1, the first
    // option.
    const int row = static_cast<int>((local.y - y_) / rowHeight());
    if (row <= 0) {
        expanded_ = !expanded_;
        focused_ = expanded_;
        return;
    }
    // Presses past the last option row, or on a closed list, change nothing.
    if (!expanded_ || row > getNumOptions()) return;
    // State is settled before the callback, so a handler sees the dropdown closed with the new
    // choice.
    selected_ = row - 1;
    expanded_ = false;
    focused_ = false;
    if (DropdownEventCallback) {
        DropdownEventCallback(ofxDatGuiDropdownEvent(this, parentIndex_, selected_));
    } else {
        ofxDatGuiLog::warnHandlerNotSet();
    }
}

void ofxDatGuiDropdown::onFocusLost() {
    expanded_ = false;
    focused_ = false;
}

void ofxDatGuiDropdown::draw() {
    if (!visible_) return;
    ofPushStyle();
    const int h = rowHeight();
    Shapes& s = shapes();
    // The head: the choice, or the label while there is none.
    const bool overHead = mouseOver_ && !expanded_;
    addBackground(s, overHead ? theme_->color.backgroundOnMouseOver : background_);
    // The arrow, pointing down when closed and up when open.
    const float a = std::max(4.f, h * 0.18f);
    const float ax = x_ + width_ - theme_->layout.textIndent - 2 * a, ay = y_ + h / 2.f;
    if (expanded_) {
        s.triangle({ax, ay + a / 2}, {ax + 2 * a, ay + a / 2}, {ax + a, ay - a / 2}, theme_->color.icon);
    } else {
        s.triangle({ax, ay - a / 2}, {ax + 2 * a, ay - a / 2}, {ax + a, ay + a / 2}, theme_->color.icon);
    }
    addStripe(s, theme_->stripe.dropdown);
    if (expanded_) {
        for (int i = 0; i < getNumOptions(); ++i) {
            const ofColor& row = i == selected_ ? theme_->color.backgroundOnMouseDown : theme_->color.inputAreaBackground;
            // Option rows are one pixel shorter than the pitch, leaving a one-pixel gap between
            // them. The selected row uses the pressed colour.
            s.rect(x_, static_cast<float>(y_ + h * (i + 1)), width_, h - 1, row);
        }
    }
    addBorder(s);
    s.draw();
    const float indent = theme_->layout.textIndent + (theme_->stripe.visible ? theme_->stripe.width : 0);
    const float right = static_cast<float>(x_ + width_);
    // A chosen option is shown as written. Only the fallback label follows the theme's upper-case
    // setting.
    if (selected_ >= 0)
        drawText(options_[selected_], x_ + indent, y_ + h / 2.f, theme_->color.label, right);
    else
        drawText(label_, x_ + indent, y_ + h / 2.f, theme_->color.label, right,
                 theme_->layout.upperCaseLabels);
    if (expanded_) {
        for (int i = 0; i < getNumOptions(); ++i)
            drawText(options_[i], x_ + indent + theme_->layout.textIndent, y_ + h * (i + 1) + h / 2.f,
                     theme_->color.label, right);
    }
    ofPopStyle();
}
