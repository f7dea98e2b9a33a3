/*
 * Holds what every widget shares: position, size, theme, a mouse-state machine and drawing
 * helpers. Mouse input arrives as numbered press and release edges from ofxDatGuiInput. Each
 * widget remembers the last serial it has seen and, in update(), replays newer edges as
 * onMousePress, onMouseRelease, onMouseDrag and onFocusLost calls that subclasses override.
 * Drawing gathers rectangles and triangles into one static mesh, which Shapes::draw() paints and
 * empties, and drawText cuts each line to the available width. A mask rectangle, when set, limits
 * hit tests and shifts points into the widget's coordinates.
 */
#include "ofxDatGuiComponent.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ofCoreEvents.h"
#include "ofGraphics.h"
#include "ofTrueTypeFont.h"

// A widget made from a label alone is tagged as a LABEL.
ofxDatGuiComponent::ofxDatGuiComponent(std::string label) : ofxDatGuiComponent(std::move(label), ofxDatGuiType::LABEL) {}

ofxDatGuiComponent::ofxDatGuiComponent(std::string label, ofxDatGuiType type)
    : type_(type), name_(label), label_(std::move(label)) {
    // Not the virtual setTheme: the derived part does not exist yet.
    ofxDatGuiComponent::setTheme(ofxDatGuiTheme::defaultTheme());
    ofxDatGuiInput::listen();
    // Starting at the newest serial means edges from before this widget existed are never replayed
    // to it.
    seen_ = ofxDatGuiInput::latest();
}

ofxDatGuiComponent::~ofxDatGuiComponent() = default;

void ofxDatGuiComponent::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

void ofxDatGuiComponent::setWidth(int width, float labelWidth) {
    width_ = width;
    // A value above 1 is in pixels; otherwise it is a fraction of the width. With width 270, 95
    // gives 95 and 0.35 gives 94 (truncated).
    labelWidth_ = labelWidth > 1 ? static_cast<int>(labelWidth) : static_cast<int>(width * labelWidth);
}

void ofxDatGuiComponent::setTheme(const ofxDatGuiTheme* theme) {
    theme_ = theme ? theme : ofxDatGuiTheme::defaultTheme();
    // Height, background and width all revert to the theme's, so callers that want another width
    // set it afterwards.
    height_ = static_cast<int>(theme_->layout.height);
    background_ = theme_->color.background;
    setWidth(static_cast<int>(theme_->layout.width), theme_->layout.labelWidth);
}

void ofxDatGuiComponent::setOpacity(float opacity) { opacity_ = std::clamp(opacity, 0.f, 1.f); }

bool ofxDatGuiComponent::hitTest(float wx, float wy) const {
    // A mask of zero width or height means no clipping. Otherwise the point must lie inside the
    // mask and is then made relative to the mask's origin. For example, with a mask at (100, 50),
    // the world point (110, 85) becomes (10, 35).
    if (mask_.width > 0 && mask_.height > 0) {
        if (!mask_.inside(wx, wy)) return false;
        wx -= mask_.x;
        wy -= mask_.y;
    }
    // Half-open ranges, so neighbouring rows never both claim a point. The virtual getHeight()
    // lets an expanded dropdown include its option rows.
    return wx >= x_ && wx < x_ + width_ && wy >= y_ && wy < y_ + getHeight();
}

glm::vec2 ofxDatGuiComponent::toLocal(float wx, float wy) const {
    // The same shift as in hitTest, without the inside check, so drags and releases outside the
    // mask still get local coordinates.
    if (mask_.width > 0 && mask_.height > 0) return {wx - mask_.x, wy - mask_.y};
    return {wx, wy};
}

void ofxDatGuiComponent::update(bool acceptEvents) {
    ofCoreEvents& events = ofEvents();
    // Runs on every update so the listener is rebound when the window's event set changes.
    ofxDatGuiInput::listen(events);
    const std::uint64_t newest = ofxDatGuiInput::latest();
    std::vector<ofxDatGuiInput::Edge> edges;
    if (newest != seen_) edges = ofxDatGuiInput::since(seen_);
    // seen_ advances even when the widget is hidden or refusing events, so input from that time is
    // dropped rather than replayed later.
    seen_ = newest;
    if (!visible_ || !acceptEvents) {
        // Clearing the press means a release after the widget is shown again cannot complete a
        // click.
        mouseDown_ = false;
        mouseOver_ = false;
        return;
    }
    const float mx = static_cast<float>(events.getMouseX()), my = static_cast<float>(events.getMouseY());
    mouseOver_ = hitTest(mx, my);
    // Drags are reported only on frames with no new edges while the left button is still held;
    // frames with edges handle the press or release instead.
    if (mouseDown_ && edges.empty() && events.getMousePressed(OF_MOUSE_BUTTON_LEFT)) onMouseDrag(toLocal(mx, my));
    // Handlers run last: one may drop widgets around this one.
    for (const auto& e : edges) {
        if (e.press) {
            // A press marked captured is ignored. A press anywhere else takes focus away from a
            // focused widget.
            if (!e.captured && hitTest(e.position.x, e.position.y)) {
                mouseDown_ = true;
                onMousePress(toLocal(e.position.x, e.position.y));
            } else if (focused_) {
                onFocusLost();
            }
        } else if (mouseDown_) {
            mouseDown_ = false;
            onMouseRelease(toLocal(e.position.x, e.position.y), hitTest(e.position.x, e.position.y));
        }
    }
}

void ofxDatGuiComponent::draw() {
    if (!visible_) return;
    ofPushStyle();
    Shapes& s = shapes();
    addBackground(s, backgroundForState());
    addBorder(s);
    s.draw();
    drawLabel();
    ofPopStyle();
}

void ofxDatGuiComponent::onMousePress(const glm::vec2&) {}
void ofxDatGuiComponent::onMouseRelease(const glm::vec2&, bool) {}
void ofxDatGuiComponent::onMouseDrag(const glm::vec2&) {}
void ofxDatGuiComponent::onFocusLost() { focused_ = false; }

ofColor ofxDatGuiComponent::backgroundForState() const {
    // The pressed colour shows only while the pointer is still over the widget; after dragging
    // off, the hover test fails and the plain background shows.
    if (mouseDown_ && mouseOver_) return theme_->color.backgroundOnMouseDown;
    if (mouseOver_) return theme_->color.backgroundOnMouseOver;
    return background_;
}

// ---- shapes ------------------------------------------------------------------

ofxDatGuiComponent::Shapes& ofxDatGuiComponent::shapes() {
    // One batch is shared by every component, so each widget must flush it with draw() before
    // another starts adding shapes.
    static Shapes batch;
    return batch;
}

void ofxDatGuiComponent::Shapes::vertex(float x, float y, const ofFloatColor& c) {
    mesh_.addVertex({x, y, 0});
    mesh_.addColor(c);
}

void ofxDatGuiComponent::Shapes::rect(float x, float y, float w, float h, const ofColor& color) {
    // Each rectangle is two triangles. Empty or fully transparent ones add nothing.
    if (w <= 0 || h <= 0 || color.a == 0) return;
    const ofFloatColor c(color);
    vertex(x, y, c);
    vertex(x + w, y, c);
    vertex(x + w, y + h, c);
    vertex(x, y, c);
    vertex(x + w, y + h, c);
    vertex(x, y + h, c);
}

void ofxDatGuiComponent::Shapes::frame(float x, float y, float w, float h, float t, const ofColor& color) {
    // Top and bottom span the full width, and the sides fill only the space between them, so
    // corners are not painted twice. For w = h = 10 and t = 1, the sides are (0,1,1,8) and
    // (9,1,1,8).
    rect(x, y, w, t, color);
    rect(x, y + h - t, w, t, color);
    rect(x, y + t, t, h - 2 * t, color);
    rect(x + w - t, y + t, t, h - 2 * t, color);
}

void ofxDatGuiComponent::Shapes::triangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c,
                                          const ofColor& color) {
    const ofFloatColor f(color);
    vertex(a.x, a.y, f);
    vertex(b.x, b.y, f);
    vertex(c.x, c.y, f);
}

void ofxDatGuiComponent::Shapes::draw() {
    if (mesh_.getNumVertices() > 0) {
        mesh_.setMode(OF_PRIMITIVE_TRIANGLES);
        mesh_.draw();
    }
    // The mesh is cleared even when it was empty, so every draw starts from an empty batch.
    mesh_.clear();
}

void ofxDatGuiComponent::addBackground(Shapes& s, const ofColor& color) const {
    // Only the background's alpha is scaled by opacity; stripe and border keep their theme alpha.
    s.rect(x_, y_, width_, height_, ofColor(color, color.a * opacity_));
}

void ofxDatGuiComponent::addStripe(Shapes& s, const ofColor& color) const {
    // The stripe uses height_ rather than getHeight(), so on a dropdown it spans only the head
    // row.
    if (theme_->stripe.visible) s.rect(x_, y_, theme_->stripe.width, height_, color);
}

void ofxDatGuiComponent::addBorder(Shapes& s) const {
    if (theme_->border.visible)
        s.frame(x_, y_, width_, getHeight(), static_cast<float>(theme_->border.width), theme_->border.color);
}

const ofTrueTypeFont* ofxDatGuiComponent::font() const {
    const ofTrueTypeFont* f = theme_->font.ptr.get();
    // A theme whose font is unset or failed to load yields null, and every text helper then draws
    // nothing or returns 0.
    return f && f->isLoaded() ? f : nullptr;
}

namespace {

bool isContinuation(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void upperCase(std::string& text) {
    // Only ASCII letters are changed, so the byte length stays the same and a fitting length
    // counted on the cased copy also applies to the original text.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// The start of `line` (up to its line break) that fits `width` with font f,
// upper-cased when asked. Only that part is copied and measured: cased
// letters differ in width, so the text is cased a growing piece at a time
// until a piece holds more than fits.
std::string fittingStart(const ofTrueTypeFont& f, std::string_view line, float width, bool upper) {
    if (!upper) return std::string(line.substr(0, f.fittingLength(line, width)));
    // Pieces grow from 64 bytes, doubling each time. A 100-byte line that fits is measured at 64,
    // then returned whole at 100. If only 40 of the first 64 bytes fit, 40 bytes are returned at
    // once.
    for (std::size_t take = 64;; take *= 2) {
        std::size_t end = std::min(take, line.size());
        while (end < line.size() && isContinuation(line[end])) ++end;  // whole characters
        std::string piece(line.substr(0, end));
        upperCase(piece);
        const std::size_t fits = f.fittingLength(piece, width);
        if (fits < piece.size() || end == line.size()) {
            piece.resize(fits);
            return piece;
        }
    }
}

}  // namespace

float ofxDatGuiComponent::textWidth(const std::string& text) const {
    const ofTrueTypeFont* f = font();
    return f ? f->stringWidth(text) : 0.f;
}

std::size_t ofxDatGuiComponent::fittingLength(const std::string& text, float width) const {
    const ofTrueTypeFont* f = font();
    return f ? f->fittingLength(text, width) : 0;
}

void ofxDatGuiComponent::drawText(const std::string& text, float x, float centreY, const ofColor& color,
                                  float right, bool upper) const {
    const ofTrueTypeFont* f = font();
    if (!f || text.empty()) return;
    // Centre the span from ascender to descender on centreY.
    const float baseline = std::round(centreY + (f->getAscenderHeight() + f->getDescenderHeight()) / 2.f);
    const float bottom = static_cast<float>(y_ + getHeight());
    ofSetColor(color);
    // Line by line, as drawString lays out lines, each cut to what fits
    // before it is laid out; lines whose baseline falls below the widget are
    // not looked at.
    std::string_view rest(text);
    // The first line is always drawn. The loop stops once the next baseline would pass the
    // widget's bottom. For example, with baseline y_ + 17, line height 12 and bottom y_ + 26, only
    // one line is drawn.
    for (float lineY = baseline;; lineY += f->getLineHeight()) {
        // The available width runs from the rounded start x to the right limit.
        f->drawString(fittingStart(*f, rest, right - std::round(x), upper), std::round(x), lineY);
        if (lineY + f->getLineHeight() > bottom) break;
        const std::size_t lineBreak = rest.find('\n');
        if (lineBreak == std::string_view::npos) break;
        // Steps past the line break to the next line.
        rest.remove_prefix(lineBreak + 1);
    }
}

void ofxDatGuiComponent::drawLabel() const {
    // Text starts textIndent pixels from the left edge, plus the stripe width when the stripe
    // shows; the default theme gives 6 + 2 = 8.
    const float indent = theme_->layout.textIndent + (theme_->stripe.visible ? theme_->stripe.width : 0);
    // The text is centred on the head row (height_), not on the full height, and clipped at the
    // widget's right edge.
    drawText(label_, x_ + indent, y_ + height_ / 2.f, theme_->color.label, static_cast<float>(x_ + width_),
             theme_->layout.upperCaseLabels);
}
