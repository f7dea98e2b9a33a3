/*
 * Implements the toggle list: toggles_ owns the rows, which sit one spacing apart in coordinates
 * local to rect_, are drawn into an off-screen buffer and are moved by the wheel. Each change to
 * rect_ through setPosition, setWidth, setHeight or resizeToRows is passed to every toggle's mask,
 * so the rows' clickable area follows the view. scrollOffset_ only records the first row's y; the
 * rows' own positions carry the scroll, and add places a new row from the last row's current y.
 */
#include "ofxDatGuiToggleScrollView.h"

#include <cmath>

#include "ofCoreEvents.h"
#include "ofGraphics.h"
#include "ui/kit/IntCoord.h"

namespace ofxDatGuiDetail {
bool fitBuffer(ofFbo& buffer, float width, float height);
bool showsIn(int y, int h, float height);
}  // namespace ofxDatGuiDetail

ofxDatGuiToggleScrollView::ofxDatGuiToggleScrollView(std::string name, int visibleRows)
    : ofxDatGuiComponent(std::move(name), ofxDatGuiType::SCROLL_VIEW), visibleRows_(visibleRows) {
    theme_ = ofxDatGuiTheme::defaultTheme();
    viewBackground_ = theme_->color.guiBackground;
    autoHeight_ = true;
    spacing_ = intCoord(theme_->layout.vMargin);
    // autoHeight_ is already true here, so this call also sets the height from visibleRows_
    // through resizeToRows.
    setWidth(intCoord(theme_->layout.width), theme_->layout.labelWidth);
    // The listener lives in scrollListener_, so the subscription ends with the view; it runs
    // before the app's own scroll handlers.
    scrollListener_ = ofEvents().mouseScrolled.newListener(this, &ofxDatGuiToggleScrollView::onMouseScrolled,
                                                           OF_EVENT_ORDER_BEFORE_APP);
}

ofxDatGuiToggleScrollView::~ofxDatGuiToggleScrollView() = default;

ofxDatGuiToggle* ofxDatGuiToggleScrollView::add(std::string label) {
    int y = 0;
    if (!toggles_.empty()) {
        const auto& last = toggles_.back();
        y = last->getY() + last->getHeight() + spacing_;
    }
    toggles_.push_back(std::make_unique<ofxDatGuiToggle>(std::move(label), false));
    ofxDatGuiToggle* toggle = toggles_.back().get();
    toggle->setMask(rect_);
    toggle->setTheme(theme_);
    toggle->setWidth(intCoord(rect_.width), 0);
    toggle->setPosition(0, y);
    // A row added to a hidden list starts hidden as well.
    toggle->setVisible(visible_);
    toggle->onToggleEvent(this, &ofxDatGuiToggleScrollView::onToggleEvent);
    if (autoHeight_) resizeToRows();
    return toggle;
}

void ofxDatGuiToggleScrollView::resizeToRows() {
    // Rows at the theme's height, one spacing between them and none after the last: spacing 2,
    // height 26 and 5 rows give 28 x 5 - 2 = 138.
    rect_.height = static_cast<float>((spacing_ + intCoord(theme_->layout.height)) * visibleRows_ - spacing_);
    height_ = intCoord(rect_.height);
    for (auto& t : toggles_) t->setMask(rect_);
}

void ofxDatGuiToggleScrollView::setPosition(int x, int y) {
    ofxDatGuiComponent::setPosition(x, y);
    rect_.setPosition(x, y);
    for (auto& t : toggles_) t->setMask(rect_);
}

void ofxDatGuiToggleScrollView::setTheme(const ofxDatGuiTheme* theme) {
    theme_ = theme ? theme : ofxDatGuiTheme::defaultTheme();
    spacing_ = intCoord(theme_->layout.vMargin);
    viewBackground_ = theme_->color.guiBackground;
    for (auto& t : toggles_) t->setTheme(theme_);
    // setWidth runs last so that the resize it triggers uses the new theme's spacing and row
    // height.
    setWidth(intCoord(theme_->layout.width), theme_->layout.labelWidth);
}

void ofxDatGuiToggleScrollView::setWidth(int width, float labelWidth) {
    ofxDatGuiComponent::setWidth(width, labelWidth);
    rect_.width = static_cast<float>(width);
    for (auto& t : toggles_) t->setWidth(width, labelWidth);
    if (autoHeight_) resizeToRows();
    // Masks are set again here because resizeToRows, which also sets them, runs only with auto
    // height.
    for (auto& t : toggles_) t->setMask(rect_);
}

int ofxDatGuiToggleScrollView::getWidth() const { return intCoord(rect_.width); }
int ofxDatGuiToggleScrollView::getHeight() const { return intCoord(rect_.height); }

void ofxDatGuiToggleScrollView::setHeight(int height) {
    autoHeight_ = false;
    rect_.height = static_cast<float>(height);
    height_ = height;
    // Masks follow, so that rows scrolled out below the list take no clicks.
    for (auto& t : toggles_) t->setMask(rect_);
}

void ofxDatGuiToggleScrollView::setVisible(bool visible) {
    visible_ = visible;
    for (auto& t : toggles_) t->setVisible(visible);
}

void ofxDatGuiToggleScrollView::draw() {
    if (!visible_) return;
    ofPushStyle();
    ofFill();
    ofSetColor(0, 0, 0);
    // The black rectangle is drawn outside the buffer, so the view's area is still covered when
    // fitBuffer refuses to allocate.
    ofDrawRectangle(rect_);
    if (ofxDatGuiDetail::fitBuffer(buffer_, rect_.width, rect_.height)) {
        buffer_.begin();
        ofClear(255, 255, 255, 0);
        ofSetColor(viewBackground_);
        ofDrawRectangle(0, 0, rect_.width, rect_.height);
        // Rows outside the list would be clipped anyway; skip their drawing.
        for (auto& t : toggles_)
            if (ofxDatGuiDetail::showsIn(t->getY(), t->getHeight(), rect_.height)) t->draw();
        buffer_.end();
        ofSetColor(255);
        buffer_.draw(rect_.x, rect_.y);
    }
    ofPopStyle();
}

void ofxDatGuiToggleScrollView::onMouseScrolled(ofMouseEventArgs& e) {
    // A hidden list (the pane of the other mode, at the same place) stays put.
    if (toggles_.empty() || !visible_ || !rect_.inside(e.x, e.y)) return;
    const float sy = 2 * e.scrollY;
    const int row = toggles_.front()->getHeight() + spacing_;
    // Row count times the first row's pitch stands for the content height. Height 138, spacing 2,
    // pitch 28 and 10 rows give 2 + 138 - 280 = -140, which puts the last row at -140 + 9 x 28 =
    // 112 and its bottom at 138.
    const int lowest = intCoord(double(spacing_) + rect_.height - double(toggles_.size() * row));
    int top = toggles_.front()->getY();
    scrollOffset_ = top;
    if (sy < 0) {
        // Already at or past the lowest top, which includes every list shorter than the view:
        // nothing moves.
        if (lowest >= top) return;
        top = intCoord(top + std::trunc(double(sy)));
        if (top < lowest) top = lowest;
    } else if (sy > 0) {
        if (top >= 0) return;
        top = intCoord(top + std::trunc(double(sy)));
        if (top > 0) top = 0;
    } else {
        return;
    }
    scrollOffset_ = top;
    for (std::size_t i = 0; i < toggles_.size(); ++i) toggles_[i]->setPosition(0, top + static_cast<int>(i) * row);
}

void ofxDatGuiToggleScrollView::onToggleEvent(ofxDatGuiToggleEvent e) {
    if (!toggleScrollViewEventCallback) {
        ofxDatGuiLog::warnHandlerNotSet();
        return;
    }
    // Starts one past the end, which the callback gets when the clicked toggle is not in the list.
    int index = static_cast<int>(toggles_.size());
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i].get() == e.target) index = static_cast<int>(i);
    toggleScrollViewEventCallback({index, e.target, this});
}
