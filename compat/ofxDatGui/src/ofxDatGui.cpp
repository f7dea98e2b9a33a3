/*
 * Keeps a column of widgets at a screen position and hooks itself into the app's update and draw
 * events. Every panel adds itself to a static list in creation order, and the first one alive
 * counts as the front. The add methods all go through adopt(), which gives a widget the panel's
 * theme and width and routes its events to the panel's callbacks. place() stacks the visible
 * widgets top to bottom and is run again in update() and draw(), so rows follow changes in
 * visibility and height.
 */
#include "ofxDatGui.h"

#include <algorithm>

#include "ofCoreEvents.h"
#include "ofGraphics.h"

namespace {

// Every panel alive, in stacking order (oldest first).
std::vector<ofxDatGui*>& panels() {
    // A function-local static is built on first use, so it already exists when the first panel
    // registers.
    static std::vector<ofxDatGui*> list;
    return list;
}

}  // namespace

ofxDatGui::ofxDatGui(int x, int y)
    : theme_(ofxDatGuiTheme::defaultTheme()),
      x_(x),
      y_(y),
      width_(static_cast<int>(theme_->layout.width)),
      labelWidth_(theme_->layout.labelWidth) {
    // The destructor removes this pointer again, so isFront() only compares against live panels.
    // Update runs before the app's update; the draws run after the app's draw, so panels are
    // painted over the app's own drawing.
    panels().push_back(this);
    ofCoreEvents& events = ofEvents();
    updateListener_ = events.update.newListener(this, &ofxDatGui::onUpdate, OF_EVENT_ORDER_BEFORE_APP);
    drawListener_ = events.draw.newListener(this, &ofxDatGui::onDraw, OF_EVENT_ORDER_AFTER_APP);
    drawAfterListener_ = events.draw.newListener(this, &ofxDatGui::onDrawAfter, OF_EVENT_ORDER_AFTER_APP + 1);
}

ofxDatGui::~ofxDatGui() {
    auto& list = panels();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The emptiness check guards front(), which must not be called on an empty vector.
bool ofxDatGui::isFront() const { return !panels().empty() && panels().front() == this; }

void ofxDatGui::onUpdate(ofEventArgs&) {
    if (autoDraw_) update();
}

// The front panel draws in the AFTER_APP pass. Every other panel draws in the pass one step later,
// so it is painted over the front one.
void ofxDatGui::onDraw(ofEventArgs&) {
    if (autoDraw_ && isFront()) draw();
}

void ofxDatGui::onDrawAfter(ofEventArgs&) {
    if (autoDraw_ && !isFront()) draw();
}

template <class W>
W* ofxDatGui::adopt(std::unique_ptr<W> widget) {
    // The panel keeps ownership in items_ and hands back only a plain pointer.
    W* w = widget.get();
    // setTheme must come first: it resets the widget's width to the theme's, and the panel's own
    // width then overrides that.
    w->setTheme(theme_);
    w->setWidth(width_, labelWidth_);
    // Widgets report to the panel's slots until their owner sets their own.
    w->onButtonEvent([this](ofxDatGuiButtonEvent e) {
        if (ButtonEventCallback) ButtonEventCallback(e); else ofxDatGuiLog::warnHandlerNotSet();
    });
    w->onToggleEvent([this](ofxDatGuiToggleEvent e) {
        if (ToggleEventCallback) ToggleEventCallback(e); else ofxDatGuiLog::warnHandlerNotSet();
    });
    w->onSliderEvent([this](ofxDatGuiSliderEvent e) {
        // A slider with no panel callback stays silent; the other kinds log a warning.
        if (SliderEventCallback) SliderEventCallback(e);
    });
    w->onTextInputEvent([this](ofxDatGuiTextInputEvent e) {
        if (TextInputEventCallback) TextInputEventCallback(e); else ofxDatGuiLog::warnHandlerNotSet();
    });
    w->onDropdownEvent([this](ofxDatGuiDropdownEvent e) {
        if (DropdownEventCallback) DropdownEventCallback(e); else ofxDatGuiLog::warnHandlerNotSet();
    });
    items_.push_back(std::move(widget));
    // Placing right away puts the new widget under the existing rows before the next frame.
    place();
    return w;
}

ofxDatGuiButton* ofxDatGui::addButton(std::string label) {
    return adopt(std::make_unique<ofxDatGuiButton>(std::move(label)));
}

ofxDatGuiToggle* ofxDatGui::addToggle(std::string label, bool checked) {
    return adopt(std::make_unique<ofxDatGuiToggle>(std::move(label), checked));
}

ofxDatGuiSlider* ofxDatGui::addSlider(std::string label, float min, float max) {
    return adopt(std::make_unique<ofxDatGuiSlider>(std::move(label), min, max));
}

ofxDatGuiSlider* ofxDatGui::addSlider(std::string label, float min, float max, double value) {
    return adopt(std::make_unique<ofxDatGuiSlider>(std::move(label), min, max, value));
}

ofxDatGuiSlider* ofxDatGui::addSlider(ofParameter<float>& parameter) {
    return adopt(std::make_unique<ofxDatGuiSlider>(parameter));
}

ofxDatGuiTextInput* ofxDatGui::addTextInput(std::string label, std::string text) {
    return adopt(std::make_unique<ofxDatGuiTextInput>(std::move(label), std::move(text)));
}

ofxDatGuiDropdown* ofxDatGui::addDropdown(std::string label, const std::vector<std::string>& options) {
    auto* d = adopt(std::make_unique<ofxDatGuiDropdown>(std::move(label), options));
    // The count is read after adopt has appended the dropdown, so minus one is the dropdown's own
    // position. Its dropdown events carry that index.
    d->setParentIndex(getNumItems() - 1);
    return d;
}

ofxDatGuiLabel* ofxDatGui::addLabel(std::string label) {
    return adopt(std::make_unique<ofxDatGuiLabel>(std::move(label)));
}

ofxDatGuiBreak* ofxDatGui::addBreak() { return adopt(std::make_unique<ofxDatGuiBreak>()); }

void ofxDatGui::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
    place();
}

void ofxDatGui::setWidth(int width, float labelWidth) {
    width_ = width;
    labelWidth_ = labelWidth;
    // Widths do not change the vertical layout, so there is no place() here. A labelWidth above 1
    // is in pixels; otherwise it is a fraction of the width.
    for (auto& w : items_) w->setWidth(width, labelWidth);
}

void ofxDatGui::setTheme(const ofxDatGuiTheme* theme) {
    // A null theme falls back to the default. The width is reset to the theme's, which discards
    // any earlier setWidth.
    theme_ = theme ? theme : ofxDatGuiTheme::defaultTheme();
    width_ = static_cast<int>(theme_->layout.width);
    labelWidth_ = theme_->layout.labelWidth;
    for (auto& w : items_) w->setTheme(theme_);
    place();
}

void ofxDatGui::place() {
    // The margin is truncated to whole pixels, so a vMargin of 1.5 gives 1.
    const int margin = static_cast<int>(theme_->layout.vMargin);
    int y = y_;
    // Hidden widgets are skipped and take no space. For example, with y_ = 10, rows 26 high and a
    // margin of 1, the rows land at y = 10, 37 and 64.
    for (auto& w : items_) {
        if (!w->getVisible()) continue;
        w->setPosition(x_, y);
        y += w->getHeight() + margin;
    }
}

int ofxDatGui::getHeight() const {
    const int margin = static_cast<int>(theme_->layout.vMargin);
    int h = 0;
    bool first = true;
    for (const auto& w : items_) {
        if (!w->getVisible()) continue;
        // The margin only goes between visible rows. Three rows of 26 with a margin of 1 give 26 +
        // 27 + 27 = 80, which matches where place() ends the last row.
        h += w->getHeight() + (first ? 0 : margin);
        first = false;
    }
    return h;
}

void ofxDatGui::update() {
    if (!visible_) {
        // The widgets still see the input go by, taking none of it, so that
        // a click made while the panel is hidden does not fire once it shows.
        for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->update(false);
        return;
    }
    // Placing before the widgets update means their hit tests use the current row positions.
    place();
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->update(true);
    place();  // an opened or closed dropdown moves the rows below it
}

void ofxDatGui::draw() {
    if (!visible_ || items_.empty()) return;
    place();
    ofPushStyle();
    // The background spans the widgets, however the panel's own width is set.
    int right = x_;
    for (const auto& w : items_)
        if (w->getVisible()) right = std::max(right, w->getX() + w->getWidth());
    const ofColor& bg = theme_->color.guiBackground;
    ofFill();
    // The theme colour's alpha is scaled by the panel's opacity.
    ofSetColor(bg, bg.a * opacity_);
    ofDrawRectangle(x_, y_, right - x_, getHeight());
    ofPopStyle();
    // Hidden widgets are passed to draw() as well; each one returns early by itself.
    for (auto& w : items_) w->draw();
}
