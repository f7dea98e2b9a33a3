// ofxDatGuiTheme: the look of the widget kit: sizes, colours, font.
//
// Provides:
//   ofxDatGuiTheme(initialize = true), init(), the public setting groups
//     stripe, border, layout, color and font
//   ofxDatGuiTheme::defaultTheme(): the shared default theme new widgets get
//   ofxDatGuiTheme::setScreenSize(w, h): the screen size init() reads (tests)
// Leaves out: the kit's icon images (check marks and arrows are drawn as
//   shapes), per-widget stripe colours beyond the widget kinds listed below,
//   the kit's ready-made colour themes.
//
// A theme is a plain record: change its settings, then call init(), which
// loads the font and, on a screen of 2560 x 1600 pixels or more, doubles the
// font size and the layout sizes. init() may run again after further changes:
// it doubles from the values set since the previous init(), never a doubled
// value twice. Widgets keep a plain pointer to their theme and copy what they
// need at setTheme(); a theme must outlive the widgets given it.
//
// Fonts are loaded once per (file, size) and shared by every theme that
// names them; a file that cannot be read logs a warning and falls back to
// the kit's own font "fonts/kit-sans.ttf" (data folder).
#pragma once

#include <memory>
#include <string>

#include "ofColor.h"

class ofTrueTypeFont;

class ofxDatGuiTheme {
public:
    // The kit's default values; with initialize, init() runs at once.
    explicit ofxDatGuiTheme(bool initialize = true);
    virtual ~ofxDatGuiTheme();

    // Scales sizes for a big screen and loads the font (see above).
    void init();

    // The theme every new widget starts with; made on the first call.
    static const ofxDatGuiTheme* defaultTheme();

    // The screen size init() compares with 2560 x 1600. 0 x 0 (the default)
    // asks GLFW for the primary monitor's current mode (or counts as small
    // when there is none).
    static void setScreenSize(int width, int height);

    // The coloured bar at a widget's left edge.
    struct Stripe {
        bool visible = true;
        int width = 2;
        ofColor button{0xEE, 0xEF, 0x47};
        ofColor toggle{0xEE, 0xEF, 0x47};
        ofColor slider{0x2F, 0xA1, 0xD6};
        ofColor textInput{0x1E, 0xD3, 0x6F};
        ofColor dropdown{0xF8, 0xF3, 0xF0};
        ofColor label{0x00, 0x00, 0x00};
        ofColor breakLine{0x00, 0x00, 0x00};
    } stripe;

    struct Border {
        bool visible = false;
        int width = 1;
        ofColor color{0, 0, 0};
    } border;

    struct Layout {
        float width = 270;       // of a widget and of a panel column
        float height = 26;       // of one widget row
        float labelWidth = 95;   // pixels when above 1, else a fraction of the width
        float padding = 2;       // inside a widget, around its parts
        float vMargin = 1;       // between rows of a panel or a scroll view
        float breakHeight = 3;   // of an ofxDatGuiBreak
        float textIndent = 6;    // of a label from the widget's left edge
        bool upperCaseLabels = true;
        struct TextInput {
            bool forceUpperCase = true;
        } textInput;
    } layout;

    struct Colors {
        ofColor label{0xEE, 0xEE, 0xEE};
        ofColor icon{0xEE, 0xEE, 0xEE};
        ofColor background{0x1A, 0x1A, 0x1A};
        ofColor guiBackground{0x30, 0x30, 0x30};
        ofColor inputAreaBackground{0x30, 0x30, 0x30};
        ofColor backgroundOnMouseOver{0x77, 0x77, 0x77};
        ofColor backgroundOnMouseDown{0x22, 0x22, 0x22};
        struct Slider {
            ofColor fill{0x2F, 0xA1, 0xD6};
            ofColor text{0x2F, 0xA1, 0xD6};
        } slider;
        struct TextInput {
            ofColor text{0x00, 0xFF, 0x00};
            ofColor highlight{0x5E, 0x5E, 0x5E};
            ofColor backgroundOnActive{0x1A, 0x1A, 0x1A};
        } textInput;
    } color;

    struct Font {
        std::string file = "fonts/kit-sans.ttf";  // data folder unless absolute
        float size = 6;
        std::shared_ptr<ofTrueTypeFont> ptr;       // set by init()
    } font;

private:
    // The values init() last produced and the ones it scaled them from.
    struct Sizes {
        float width, height, labelWidth, padding, vMargin, breakHeight, textIndent, fontSize;
    };
    Sizes current() const;
    void apply(const Sizes& sizes);
    bool initialized_ = false;
    Sizes base_{};
    Sizes applied_{};
};
