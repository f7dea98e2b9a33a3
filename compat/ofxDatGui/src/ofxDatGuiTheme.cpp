/*
 * Scales a theme's layout sizes and font size twofold on screens of at least 2560 x 1600. It loads
 * the theme's font through a cache shared by all themes. init keeps the unscaled base sizes apart
 * from the applied ones, so calling it again does not double sizes that are already doubled. A
 * size the caller changed in between becomes the new base. The screen size comes from GLFW's
 * primary monitor, read once, unless setScreenSize gave an override. defaultTheme builds one
 * initialised theme on first use and returns that same one afterwards.
 */
#include "ofxDatGuiTheme.h"

#include <map>
#include <tuple>
#include <utility>

#include <GLFW/glfw3.h>

#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofTrueTypeFont.h"

namespace {

// Both zero means no override; setScreenSize(0, 0) goes back to the monitor's size.
int screenWidthOverride = 0;
int screenHeightOverride = 0;

// The primary monitor's current mode, asked once (0 x 0 without one).
std::pair<int, int> primaryScreen() {
    // The static lambda runs on the first call only, so GLFW is started and asked once; with no
    // GLFW or no monitor the size stays 0 x 0, which bigScreen counts as small.
    static const std::pair<int, int> size = [] {
        std::pair<int, int> s{0, 0};
        if (!ofInitGLFW()) return s;
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr) s = {mode->width, mode->height};
        return s;
    }();
    return size;
}

bool bigScreen() {
    int w = screenWidthOverride, h = screenHeightOverride;
    if (w == 0 && h == 0) std::tie(w, h) = primaryScreen();
    // Both sides must reach the limit: 2560 x 1440 is not big.
    return w >= 2560 && h >= 1600;
}

// One loaded font per (file, size), shared by the themes that name it.
std::shared_ptr<ofTrueTypeFont> loadFont(const std::string& file, int size) {
    // Weak pointers let a font go once no theme holds it; the next request for that file and size
    // loads it again.
    static std::map<std::pair<std::string, int>, std::weak_ptr<ofTrueTypeFont>> cache;
    auto key = std::make_pair(file, size);
    // On first use cache[key] inserts an empty entry whose lock gives null, so control falls
    // through to loading.
    if (auto font = cache[key].lock()) return font;
    auto font = std::make_shared<ofTrueTypeFont>();
    font->load(file, size);  // warns and falls back by itself when the file is unusable
    cache[key] = font;
    return font;
}

}  // namespace

ofxDatGuiTheme::ofxDatGuiTheme(bool initialize) {
    if (initialize) init();
}

ofxDatGuiTheme::~ofxDatGuiTheme() = default;

ofxDatGuiTheme::Sizes ofxDatGuiTheme::current() const {
    return {layout.width,   layout.height,      layout.labelWidth, layout.padding,
            layout.vMargin, layout.breakHeight, layout.textIndent, font.size};
}

void ofxDatGuiTheme::apply(const Sizes& s) {
    layout.width = s.width;
    layout.height = s.height;
    layout.labelWidth = s.labelWidth;
    layout.padding = s.padding;
    layout.vMargin = s.vMargin;
    layout.breakHeight = s.breakHeight;
    layout.textIndent = s.textIndent;
    font.size = s.fontSize;
}

void ofxDatGuiTheme::init() {
    // A size still holding what the last init() made of it keeps its base;
    // one changed since then is a new base.
    Sizes now = current();
    if (!initialized_) {
        base_ = now;
    } else {
        // A size still equal to what the last init applied keeps its base; any other value is
        // taken as a new unscaled base. Base 200, applied 400, caller sets 300: the base becomes
        // 300, and on a big screen 600 is applied.
        auto keepOrTake = [](float& base, float applied, float value) {
            if (value != applied) base = value;
        };
        keepOrTake(base_.width, applied_.width, now.width);
        keepOrTake(base_.height, applied_.height, now.height);
        keepOrTake(base_.labelWidth, applied_.labelWidth, now.labelWidth);
        keepOrTake(base_.padding, applied_.padding, now.padding);
        keepOrTake(base_.vMargin, applied_.vMargin, now.vMargin);
        keepOrTake(base_.breakHeight, applied_.breakHeight, now.breakHeight);
        keepOrTake(base_.textIndent, applied_.textIndent, now.textIndent);
        keepOrTake(base_.fontSize, applied_.fontSize, now.fontSize);
    }
    Sizes scaled = base_;
    if (bigScreen()) {
        scaled.width *= 2;
        scaled.height *= 2;
        if (scaled.labelWidth > 1) scaled.labelWidth *= 2;  // a fraction stays a fraction
        scaled.padding *= 2;
        scaled.vMargin *= 2;
        scaled.breakHeight *= 2;
        scaled.textIndent *= 2;
        scaled.fontSize *= 2;
    }
    apply(scaled);
    applied_ = scaled;
    initialized_ = true;
    // The font loads after apply, so it gets the scaled size, cut to a whole number.
    font.ptr = loadFont(font.file, static_cast<int>(font.size));
}

const ofxDatGuiTheme* ofxDatGuiTheme::defaultTheme() {
    static const ofxDatGuiTheme theme(true);
    return &theme;
}

void ofxDatGuiTheme::setScreenSize(int width, int height) {
    screenWidthOverride = width;
    screenHeightOverride = height;
}
