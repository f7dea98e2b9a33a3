/*
 * Keeps a slider's value between its two bounds and turns mouse presses and drags over the bar
 * into new values. It reports them through an optional bound ofParameter and a callback. Every
 * write goes through setValue, which clamps to the bounds in either order and maps NaN to the
 * lower one. getScale turns the value back into the bar's filled fraction for drawing and for
 * events. barLeft and barWidth split the row into label, bar and value text box, and both the
 * mouse mapping and draw use them, so the pointer lines up with the fill.
 */
#include <algorithm>
#include <cmath>

#include "ofGraphics.h"
#include "ofParameter.h"
#include "ofUtils.h"
#include "ofxDatGuiControls.h"

// With no value given the slider starts halfway, summed in double so two large floats cannot
// overflow; min 0, max 10 gives 5.
ofxDatGuiSlider::ofxDatGuiSlider(std::string label, float min, float max)
    : ofxDatGuiSlider(std::move(label), min, max, (static_cast<double>(min) + max) / 2) {}

ofxDatGuiSlider::ofxDatGuiSlider(std::string label, float min, float max, double value)
    : ofxDatGuiComponent(std::move(label), ofxDatGuiType::SLIDER), min_(min), max_(max), value_(min) {
    // value_ starts at min only so it holds something defined; setValue then clamps the requested
    // value into range.
    setValue(value);
}

ofxDatGuiSlider::ofxDatGuiSlider(ofParameter<float>& parameter)
    : ofxDatGuiSlider(parameter.getName(), parameter.getMin(), parameter.getMax(), parameter.get()) {
    parameter_ = std::make_unique<ofParameter<float>>(parameter);
    // Setting the parameter from elsewhere calls setValue before the app's own listeners run, so
    // the slider follows outside changes.
    parameterListener_ = parameter_->newListener([this](float& v) { setValue(v); }, OF_EVENT_ORDER_BEFORE_APP);
}

ofxDatGuiSlider::~ofxDatGuiSlider() = default;

void ofxDatGuiSlider::setValue(double value) {
    // The bounds may be in either order after setMin or setMax, so the clamp uses the smaller and
    // larger; NaN cannot be ordered and becomes the lower bound. With min 10, max 0, a value of 12
    // gives 10.
    const double lo = std::min(min_, max_), hi = std::max(min_, max_);
    value_ = std::isnan(value) ? lo : std::clamp(value, lo, hi);
}

float ofxDatGuiSlider::getScale() const {
    // Equal bounds would divide by zero. With inverted bounds (min 10, max 0) a value of 7.5 gives
    // (7.5 - 10) / (0 - 10) = 0.25.
    if (max_ == min_) return 0;
    return static_cast<float>((value_ - min_) / (static_cast<double>(max_) - min_));
}

void ofxDatGuiSlider::setMin(float min) {
    min_ = min;
    // Changing a bound re-clamps the current value, so it never sits outside the new range.
    setValue(value_);
}

void ofxDatGuiSlider::setMax(float max) {
    max_ = max;
    setValue(value_);
}

// The row: label column, bar, value text box.
float ofxDatGuiSlider::barLeft() const { return x_ + labelWidth_ + theme_->layout.padding; }

float ofxDatGuiSlider::barWidth() const {
    // The space right of the label column is shared. The text box takes 30% of it, capped at 48.
    // Three paddings separate the parts, and the bar keeps at least 1 so setFromMouse never
    // divides by zero. Width 300, label 100, padding 2: rest 200, box 48, bar 146.
    const float rest = static_cast<float>(width_ - labelWidth_);
    const float textBox = std::max(0.f, std::min(48.f, rest * 0.3f));
    return std::max(1.f, rest - textBox - 3 * theme_->layout.padding);
}

// A press always reports; a held drag only when the value moves.
void ofxDatGuiSlider::onMousePress(const glm::vec2& local) { setFromMouse(local.x, true); }

void ofxDatGuiSlider::onMouseDrag(const glm::vec2& local) { setFromMouse(local.x, false); }

void ofxDatGuiSlider::setFromMouse(float localX, bool always) {
    // The pointer maps linearly onto the bar and is clamped, so dragging past either end pins the
    // value to a bound; a bar at 102 with width 146 and pointer x 175 gives scale 0.5.
    const float scale = std::clamp((localX - barLeft()) / barWidth(), 0.f, 1.f);
    const double before = value_;
    setValue(min_ + scale * (static_cast<double>(max_) - min_));
    if (!always && value_ == before) return;
    const float value = static_cast<float>(value_);
    // A bound parameter counts as a handler, so the missing-handler warning is logged only when
    // neither it nor a callback exists.
    if (parameter_) parameter_->set(value);  // its listeners run, ours included
    if (SliderEventCallback) {
        SliderEventCallback(ofxDatGuiSliderEvent(this, value, getScale()));
    } else if (!parameter_) {
        ofxDatGuiLog::warnHandlerNotSet();
    }
}

void ofxDatGuiSlider::draw() {
    if (!visible_) return;
    ofPushStyle();
    Shapes& s = shapes();
    // Background, empty bar, filled part scaled by getScale, stripe and border are queued in
    // shapes and drawn in one go; label and value text then go on top.
    addBackground(s, backgroundForState());
    const float pad = theme_->layout.padding;
    const float bx = barLeft(), bw = barWidth();
    const float by = y_ + pad + 2, bh = std::max(1.f, height_ - 2 * pad - 4);
    s.rect(bx, by, bw, bh, theme_->color.inputAreaBackground);
    s.rect(bx, by, bw * getScale(), bh, theme_->color.slider.fill);
    addStripe(s, theme_->stripe.slider);
    addBorder(s);
    s.draw();
    drawLabel();
    const float textX = bx + bw + 2 * pad;
    // The value text, with precision_ digits, is cut at the row's right edge.
    drawText(ofToString(value_, precision_), textX + 2, y_ + height_ / 2.f, theme_->color.slider.text,
             static_cast<float>(x_ + width_));
    ofPopStyle();
}
