/*
 * A single-line text field edits a UTF-8 string with a byte cursor that moves over whole
 * characters, and one input in the program holds focus at a time. Focus lives in a file-wide
 * pointer: setFocused takes it from any other input, and the destructor clears it so it never
 * points at a dead input. Each input hears the app's key events before the app does. keyPressed
 * acts only while the input is focused and visible: it moves or deletes whole UTF-8 sequences,
 * reports the text on Return and inserts typed code points. draw shows the text, and the caret
 * when it falls inside the shown part.
 */
#include <algorithm>
#include <cmath>

#include "ofCoreEvents.h"
#include "ofGraphics.h"
#include "ofxDatGuiControls.h"

namespace {

// The one focused input, or null; shared by all inputs so that focusing one drops the focus of the
// last.
ofxDatGuiTextInput* focusedInput = nullptr;

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Start of the character before byte at, stepping back over continuation bytes; 0 at the start. In
// "aé" (bytes 61 C3 A9), from 3 it returns 1.
std::size_t previousChar(const std::string& s, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && isContinuation(static_cast<unsigned char>(s[at]))) --at;
    return at;
}

std::size_t nextChar(const std::string& s, std::size_t at) {
    // Byte just past the character that starts at at, held to the size; from 1 in the same string
    // it returns 3.
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && isContinuation(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

// Encodes a code point as one to four UTF-8 bytes chosen by range; keyPressed rejects surrogates
// and values past 0x10FFFF before calling. U+00E9 gives C3 A9.
std::string utf8(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

ofxDatGuiTextInput::ofxDatGuiTextInput(std::string label, std::string text)
    : ofxDatGuiComponent(std::move(label), ofxDatGuiType::TEXT_INPUT), text_(std::move(text)), cursor_(text_.size()) {
    // Every input hears every key before the app's own listeners and filters by focus itself in
    // keyPressed.
    keyListener_ = ofEvents().keyPressed.newListener(this, &ofxDatGuiTextInput::onKey, OF_EVENT_ORDER_BEFORE_APP);
}

ofxDatGuiTextInput::~ofxDatGuiTextInput() {
    // Clearing the shared pointer keeps isAnyFocused and later setFocused calls from touching a
    // destroyed input.
    if (focusedInput == this) focusedInput = nullptr;
}

bool ofxDatGuiTextInput::isAnyFocused() { return focusedInput != nullptr; }

void ofxDatGuiTextInput::setText(std::string text) {
    text_ = std::move(text);
    cursor_ = text_.size();
}

void ofxDatGuiTextInput::setFocused(bool focused) {
    if (focused) {
        // The previous holder is unfocused first, so its focused_ flag stays in step with the
        // shared pointer.
        if (focusedInput && focusedInput != this) focusedInput->setFocused(false);
        focusedInput = this;
        // Focusing always puts the cursor after the last character.
        cursor_ = text_.size();
    } else if (focusedInput == this) {
        focusedInput = nullptr;
    }
    focused_ = focused;
}

void ofxDatGuiTextInput::setVisible(bool visible) {
    // A hidden input gives up focus, so keys stop going to something not shown.
    if (!visible) setFocused(false);
    ofxDatGuiComponent::setVisible(visible);
}

void ofxDatGuiTextInput::onMousePress(const glm::vec2&) { setFocused(true); }

void ofxDatGuiTextInput::onFocusLost() { setFocused(false); }

void ofxDatGuiTextInput::onKey(ofKeyEventArgs& args) {
    if (args.type == ofKeyEventArgs::Pressed) keyPressed(args.key, args.codepoint);
}

bool ofxDatGuiTextInput::keyPressed(int key, std::uint32_t codepoint) {
    // Returns whether the key was used; an unfocused or hidden input takes none, and the app can
    // act on the key.
    if (!focused_ || !visible_) return false;
    switch (key) {
        case OF_KEY_BACKSPACE: {
            // Removes the whole character before the cursor; at 0, from equals the cursor and
            // nothing is erased.
            const std::size_t from = previousChar(text_, cursor_);
            text_.erase(from, cursor_ - from);
            cursor_ = from;
            return true;
        }
        case OF_KEY_DEL:
            // Removes the character after the cursor without moving it; at the end, nextChar
            // returns the size and the erase length is 0.
            text_.erase(cursor_, nextChar(text_, cursor_) - cursor_);
            return true;
        case OF_KEY_LEFT:
            cursor_ = previousChar(text_, cursor_);
            return true;
        case OF_KEY_RIGHT:
            cursor_ = nextChar(text_, cursor_);
            return true;
        case OF_KEY_HOME:
            cursor_ = 0;
            return true;
        case OF_KEY_END:
            cursor_ = text_.size();
            return true;
        case OF_KEY_RETURN:
            // Return reports the whole text and keeps focus and cursor as they are.
            if (TextInputEventCallback) {
                TextInputEventCallback(ofxDatGuiTextInputEvent(this, text_));
            } else {
                ofxDatGuiLog::warnHandlerNotSet();
            }
            return true;
        default:
            break;
    }
    // Control characters, DEL, surrogate halves and values beyond Unicode are not text; they are
    // refused and the key is left for others.
    if (codepoint < 0x20 || codepoint == 0x7F || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint < 0xE000))
        return false;
    // Only ASCII lower case changes: 'a' (0x61) minus 0x20 gives 'A'.
    if (theme_->layout.textInput.forceUpperCase && codepoint >= 'a' && codepoint <= 'z') codepoint -= 'a' - 'A';
    const std::string bytes = utf8(codepoint);
    text_.insert(cursor_, bytes);
    cursor_ += bytes.size();
    return true;
}

void ofxDatGuiTextInput::draw() {
    if (!visible_) return;
    ofPushStyle();
    Shapes& s = shapes();
    addBackground(s, backgroundForState());
    const float pad = theme_->layout.padding;
    const float ix = x_ + labelWidth_ + pad, iw = std::max(1.f, width_ - labelWidth_ - 2 * pad);
    const float iy = y_ + pad, ih = std::max(1.f, height_ - 2 * pad);
    s.rect(ix, iy, iw, ih, focused_ ? theme_->color.textInput.backgroundOnActive : theme_->color.inputAreaBackground);
    const float textX = ix + theme_->layout.textIndent;
    // The text shows what fits the input area; the caret, when it stands in
    // that part.
    if (focused_ && cursor_ <= fittingLength(text_, ix + iw - std::round(textX))) {
        // The caret's x is the width of the text before the cursor; it is drawn rounded, one pixel
        // wide, inset 3 from top and bottom.
        const float caretX = textX + textWidth(text_.substr(0, cursor_));
        s.rect(std::round(caretX), iy + 3, 1, std::max(1.f, ih - 6), theme_->color.textInput.text);
    }
    addStripe(s, theme_->stripe.textInput);
    addBorder(s);
    s.draw();
    drawLabel();
    // The text is clipped at the input area's right edge.
    drawText(text_, textX, y_ + height_ / 2.f, theme_->color.textInput.text, ix + iw);
    ofPopStyle();
}
