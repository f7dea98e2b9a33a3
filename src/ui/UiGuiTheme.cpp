/*
 * Defines the editor's theme and the five accessors. Each accessor holds a function-local static,
 * which C++ initialises once, on the first call, and then returns by address. The derived themes
 * are built in a lambda that starts from a default theme, changes layout, border or font, calls
 * init() again so the changes apply, and returns the result by value into the static.
 */
#include "UiGuiTheme.h"

namespace {

const char* const kFont = "fonts/mplus-1c-medium.ttf";

}  // namespace

// init() is called last, after every field has been set, which is the same pattern each accessor
// below follows.
UiGuiTheme::UiGuiTheme() : ofxDatGuiTheme(false) {
    stripe.visible = false;
    border.visible = true;
    layout.padding = 0;
    layout.upperCaseLabels = false;
    layout.textInput.forceUpperCase = false;
    font.file = kFont;
    font.size = 8;
    color.slider.fill = ofColor(0xFF, 0xFF, 0x82);
    color.slider.text = ofColor(0xFF, 0xFF, 0xFF);
    color.textInput.text = ofColor(0xFF, 0xFF, 0xFF);
    init();
}

ofxDatGuiTheme* getGuiTheme() {
    static UiGuiTheme theme;
    return &theme;
}

ofxDatGuiTheme* getControlTheme() {
    // This theme starts from an already initialised UiGuiTheme, so it re-sets the font and calls
    // init() a second time after changing the size and the border.
    static UiGuiTheme theme = [] {
        UiGuiTheme t;
        t.layout.width = 120;
        t.layout.height = 32;
        t.border.color = ofColor(255, 255, 255);
        t.font.file = kFont;
        t.font.size = 8;
        t.init();
        return t;
    }();
    return &theme;
}

ofxDatGuiTheme* getPaneListTheme() {
    static ofxDatGuiTheme theme = [] {
        ofxDatGuiTheme t;
        t.stripe.visible = true;
        t.layout.width = 80;
        t.layout.height = 32;
        t.layout.padding = 0;
        t.border.visible = true;
        t.layout.upperCaseLabels = false;
        t.font.file = kFont;
        t.font.size = 8;
        t.init();
        return t;
    }();
    return &theme;
}

ofxDatGuiTheme* getPaneButtonTheme() {
    // Unlike the other accessors, this one never sets a font file, so the buttons keep the kit's
    // font.
    static ofxDatGuiTheme theme = [] {
        ofxDatGuiTheme t;
        t.stripe.visible = false;
        t.layout.width = 40;
        t.layout.height = 40;
        t.layout.upperCaseLabels = false;
        t.color.background = ofColor(127, 127, 127);
        t.init();
        return t;
    }();
    return &theme;
}

ofxDatGuiTheme* getHeaderTheme() {
    static ofxDatGuiTheme theme = [] {
        ofxDatGuiTheme t;
        t.stripe.visible = false;
        t.layout.padding = 0;
        t.layout.upperCaseLabels = false;
        t.layout.textInput.forceUpperCase = false;
        t.border.visible = true;
        t.font.file = kFont;
        t.font.size = 8;
        t.init();
        return t;
    }();
    return &theme;
}
