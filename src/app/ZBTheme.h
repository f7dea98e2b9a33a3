// ZBTheme: the menu bar's theme. The binding's colours over Dear ImGui's own
// sizes and spacings: its setup, which would set those, does nothing.
#pragma once

#include "ofxImGui.h"

class ZBTheme : public ofxImGui::BaseTheme {
public:
    void setup() override {}
};
