// The editor's widget themes.
//
// UiGuiTheme: the kit's defaults with no stripe, a border, no padding, labels
// and typed text in their own case, the font "fonts/mplus-1c-medium.ttf" at
// size 8, a pale yellow slider bar and white slider and input text.
//
// The five accessors give process-wide themes, each made and initialised on
// its first call and never changed afterwards; every call returns the same
// instance, which lives until the program exits, longer than any widget:
//   getGuiTheme         UiGuiTheme as it is (zoom sliders; text inputs,
//                       dropdowns and name labels of the property panels)
//   getControlTheme     UiGuiTheme 120 x 32 with a white border (buttons,
//                       toggles and sliders of the property panels)
//   getPaneListTheme    kit defaults, stripe, 80 x 32, border, no padding,
//                       labels as typed, the M+ font at 8 (pane toggle lists)
//   getPaneButtonTheme  kit defaults, no stripe, 40 x 40, labels as typed,
//                       grey background, the kit's font ("+proj" and co.)
//   getHeaderTheme      kit defaults, no stripe, no padding, labels and text
//                       as typed, border, the M+ font at 8 (source headings)
// Main thread only (the themes load fonts).
#pragma once

#include "ofxDatGuiTheme.h"

class UiGuiTheme : public ofxDatGuiTheme {
public:
    UiGuiTheme();
};

ofxDatGuiTheme* getGuiTheme();
ofxDatGuiTheme* getControlTheme();
ofxDatGuiTheme* getPaneListTheme();
ofxDatGuiTheme* getPaneButtonTheme();
ofxDatGuiTheme* getHeaderTheme();
