/*
 * Shows a list of child widgets inside a fixed rectangle, rect_, drawn off-screen into an FBO and
 * then copied to the screen. Each child gets rect_ as its mask, so its hit tests are clipped to
 * the view and its position counts from the view's top-left. The height follows visibleRows rows
 * while autoHeight_ is set, and is fixed once setHeight is called. A mouse-scroll listener is
 * registered at construction, and button clicks come back through onButtonClick as scroll-view
 * events carrying the child's index.
 */
#include "ofxDatGuiScrollView.h"

#include <algorithm>

#include "ofCoreEvents.h"
#include "ofGraphics.h"
#include "ofGLUtils.h"

namespace ofxDatGuiDetail {

// The GL's limit on a texture side, asked once a context exists.
int maxTextureSize() {
    // Queried lazily because the call needs a live GL context. The result is cached, with 4096
    // used when the query gives nothing.
    static GLint size = 0;
    if (size == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 4096;
}

// (Re)allocates buffer to width x height, clamped to the GL's limit; false
// when there is nothing to allocate.
bool fitBuffer(ofFbo& buffer, float width, float height) {
    const int limit = maxTextureSize();
    // Sizes are truncated and clamped, so 300.7 becomes 300 and anything over the limit becomes
    // the limit.
    const int w = std::min(static_cast<int>(width), limit), h = std::min(static_cast<int>(height), limit);
    if (w <= 0 || h <= 0) return false;
    // The buffer is reallocated only when its size changes, not on every frame.
    if (!buffer.isAllocated() || static_cast<int>(buffer.getWidth()) != w || static_cast<int>(buffer.getHeight()) != h)
        buffer.allocate(w, h, GL_RGBA);
    return buffer.isAllocated();
}

// Whether a widget at local y with height h shows in a view height high.
bool showsIn(int y, int h, float height) { return y + h > 0 && y < height; }

}  // namespace ofxDatGuiDetail

ofxDatGuiScrollView::ofxDatGuiScrollView(std::string name, int visibleRows)
    : ofxDatGuiComponent(std::move(name), ofxDatGuiType::SCROLL_VIEW), visibleRows_(visibleRows) {
    // theme_ here is the default theme set by the base constructor.
    viewBackground_ = theme_->color.guiBackground;
    spacing_ = static_cast<int>(theme_->layout.vMargin);
    // Inside this constructor the call reaches this class's setWidth, which also sets rect_.width
    // and the row-based height.
    setWidth(static_cast<int>(theme_->layout.width), theme_->layout.labelWidth);
    scrollListener_ =
        ofEvents().mouseScrolled.newListener(this, &ofxDatGuiScrollView::onMouseScrolled, OF_EVENT_ORDER_BEFORE_APP);
}

ofxDatGuiScrollView::~ofxDatGuiScrollView() = default;

ofxDatGuiButton* ofxDatGuiScrollView::add(std::string label) { return addButton(std::move(label)); }

ofxDatGuiComponent* ofxDatGuiScrollView::get(int index) const {
    // Out-of-range indices give null.
    return index >= 0 && index < getNumItems() ? children_[index].get() : nullptr;
}

ofxDatGuiComponent* ofxDatGuiScrollView::getByName(const std::string& name) const {
    for (const auto& c : children_)
        if (c->getName() == name) return c.get();
    return nullptr;
}

void ofxDatGuiScrollView::clear() {
    children_.clear();
    scrollOffset_ = 0;
    if (autoHeight_) resizeToRows();
}

int ofxDatGuiScrollView::indexOf(const ofxDatGuiComponent* widget) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == widget) return static_cast<int>(i);
    // A widget not in the list gives the item count, one past the last index.
    return static_cast<int>(children_.size());
}

void ofxDatGuiScrollView::onButtonClick(ofxDatGuiButtonEvent e) {
    if (ScrollViewEventCallback) {
        ScrollViewEventCallback(ofxDatGuiScrollViewEvent(indexOf(e.target), e.target, this));
    } else {
        ofxDatGuiLog::warnHandlerNotSet();
    }
}

void ofxDatGuiScrollView::setPosition(int x, int y) {
    ofxDatGuiComponent::setPosition(x, y);
    // The mask moves with the view, and since hit tests subtract its origin, children keep their
    // positions relative to the view.
    rect_.setPosition(x, y);
    for (auto& c : children_) c->setMask(rect_);
}

void ofxDatGuiScrollView::setWidth(int width, float labelWidth) {
    ofxDatGuiComponent::setWidth(width, labelWidth);
    rect_.width = static_cast<float>(width);
    for (auto& c : children_) c->setWidth(width, labelWidth);
    // With autoHeight_ set, the height is recomputed from the theme's row height; the masks are
    // then refreshed with the final rectangle.
    if (autoHeight_) resizeToRows();
    for (auto& c : children_) c->setMask(rect_);
}

int ofxDatGuiScrollView::getWidth() const { return static_cast<int>(rect_.width); }
int ofxDatGuiScrollView::getHeight() const { return static_cast<int>(rect_.height); }

void ofxDatGuiScrollView::resizeToRows() {
    // (spacing + row height) × rows − spacing. With vMargin 1, height 26 and 5 rows, that is 27 ×
    // 5 − 1 = 134.
    rect_.height = static_cast<float>((spacing_ + static_cast<int>(theme_->layout.height)) * visibleRows_ - spacing_);
    height_ = static_cast<int>(rect_.height);
    for (auto& c : children_) c->setMask(rect_);
}

void ofxDatGuiScrollView::setHeight(int height) {
    // Turning auto height off keeps later setWidth, clear and setTheme calls from undoing this
    // height.
    autoHeight_ = false;
    rect_.height = static_cast<float>(height);
    height_ = height;
    // Masks follow, so that rows scrolled out below the view take no clicks.
    for (auto& c : children_) c->setMask(rect_);
}

void ofxDatGuiScrollView::setTheme(const ofxDatGuiTheme* theme) {
    // The base setTheme is not called, so height_ is not reset to one row. The setWidth at the end
    // recomputes the height while auto height is on.
    theme_ = theme ? theme : ofxDatGuiTheme::defaultTheme();
    spacing_ = static_cast<int>(theme_->layout.vMargin);
    viewBackground_ = theme_->color.guiBackground;
    for (auto& c : children_) c->setTheme(theme_);
    setWidth(static_cast<int>(theme_->layout.width), theme_->layout.labelWidth);
}

void ofxDatGuiScrollView::setVisible(bool visible) { visible_ = visible; }

void ofxDatGuiScrollView::update(bool acceptEvents) {
    // Children accept events only while the view itself is visible.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->update(acceptEvents && visible_);
}

void ofxDatGuiScrollView::draw() {
    if (!visible_) return;
    ofPushStyle();
    ofFill();
    // The background is painted on screen first, so it still shows when no buffer can be
    // allocated.
    ofSetColor(viewBackground_, viewBackground_.a * opacity_);
    ofDrawRectangle(rect_);
    if (ofxDatGuiDetail::fitBuffer(buffer_, rect_.width, rect_.height)) {
        buffer_.begin();
        // Clearing to transparent each frame keeps last frame's rows from showing through.
        ofClear(255, 255, 255, 0);
        ofSetColor(viewBackground_, viewBackground_.a * opacity_);
        ofDrawRectangle(0, 0, buffer_.getWidth(), buffer_.getHeight());
        for (auto& c : children_)
            if (ofxDatGuiDetail::showsIn(c->getY(), c->getHeight(), rect_.height)) c->draw();
        buffer_.end();
        // White keeps the buffer from being tinted when it is copied to the screen.
        ofSetColor(255);
        buffer_.draw(rect_.x, rect_.y);
    }
    ofPopStyle();
}
