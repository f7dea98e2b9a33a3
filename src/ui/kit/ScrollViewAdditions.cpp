// The editor's operations on the kit's scroll view: widgets of any kind in
// one column, laid out with hidden ones closed up, and wheel scrolling that
// copes with rows of different heights.
#include <cmath>

#include "IntCoord.h"
#include "ofCoreEvents.h"
#include "ofxDatGuiScrollView.h"

// Adds widgets of several kinds to the kit's scroll view and moves them. Every add method builds a
// widget and passes it to attach, which stacks it one spacing below the last child, gives it the
// view's mask, theme and width and, with auto height, resizes the view to its rows; buttons and
// toggles also report clicks to the view. layout restacks the visible children from scrollOffset_,
// closing the gaps of hidden ones. onMouseScrolled keeps the first child's y between 0 and the
// offset that brings the last child's bottom to the view's bottom, then restacks every child, each
// by its own height.
void ofxDatGuiScrollView::attach(ofxDatGuiComponent* widget) {
    int y = 0;
    if (!children_.empty()) {
        const auto& last = children_.back();
        y = last->getY() + last->getHeight() + spacing_;
    }
    children_.emplace_back(widget);
    widget->setMask(rect_);
    widget->setTheme(theme_);
    widget->setWidth(intCoord(rect_.width), 0);
    widget->setPosition(0, y);
    if (autoHeight_) resizeToRows();
}

ofxDatGuiBreak* ofxDatGuiScrollView::addBreak() {
    auto* widget = new ofxDatGuiBreak();
    attach(widget);
    return widget;
}

ofxDatGuiButton* ofxDatGuiScrollView::addButton(std::string label) {
    auto* widget = new ofxDatGuiButton(std::move(label));
    attach(widget);
    widget->onButtonEvent(this, &ofxDatGuiScrollView::onButtonClick);
    return widget;
}

ofxDatGuiSlider* ofxDatGuiScrollView::addSlider(std::string label, float min, float max, float value) {
    auto* widget = new ofxDatGuiSlider(std::move(label), min, max, static_cast<double>(value));
    attach(widget);
    return widget;
}

ofxDatGuiToggle* ofxDatGuiScrollView::addToggle(std::string label, bool checked) {
    auto* widget = new ofxDatGuiToggle(std::move(label), checked);
    attach(widget);
    widget->onToggleEvent(this, &ofxDatGuiScrollView::onToggleEvent);
    return widget;
}

ofxDatGuiLabel* ofxDatGuiScrollView::addLabel(std::string label) {
    auto* widget = new ofxDatGuiLabel(std::move(label));
    attach(widget);
    return widget;
}

void ofxDatGuiScrollView::layout() {
    int y = scrollOffset_;
    for (auto& c : children_) {
        if (!c->getVisible()) continue;
        c->setPosition(0, y);
        y = c->getY() + c->getHeight() + spacing_;
    }
}

void ofxDatGuiScrollView::onToggleEvent(ofxDatGuiToggleEvent e) {
    if (ScrollViewEventCallback) {
        ScrollViewEventCallback(ofxDatGuiScrollViewEvent(indexOf(e.target), e.target, this));
    } else {
        ofxDatGuiLog::warnHandlerNotSet();
    }
}

void ofxDatGuiScrollView::onMouseScrolled(ofMouseEventArgs& e) {
    // A hidden view (a pane of the other mode, at the same place) stays put.
    if (children_.empty() || !visible_ || !rect_.inside(e.x, e.y)) return;
    const float sy = 2 * e.scrollY;
    int top = children_.front()->getY();
    scrollOffset_ = top;
    const auto& last = children_.back();
    // Lowest top: the view's height less the span from the first child's top to the last child's
    // bottom. Height 100 with children spanning 250 gives -150; content shorter than the view
    // gives a positive value, and scrolling down then returns.
    const int lowest = intCoord(rect_.height - double(last->getY() + last->getHeight() - top));
    if (sy < 0 && top > lowest) {
        top = intCoord(top + std::trunc(double(sy)));
        if (top < lowest) top = lowest;
    } else if (sy > 0 && top < 0) {
        top = intCoord(top + std::trunc(double(sy)));
        if (top > 0) top = 0;
    } else {
        return;
    }
    scrollOffset_ = top;
    int y = top;
    for (auto& c : children_) {
        c->setPosition(0, y);
        y += c->getHeight() + spacing_;
    }
}
