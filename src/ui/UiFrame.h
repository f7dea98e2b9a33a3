// The dark frame behind every pane and property panel: a filled rectangle
// in (51, 51, 51) with corners of radius 4. Leaves the style as it was.
#pragma once

void drawUiFrame(float x, float y, float width, float height);

class ofxDatGuiBreak;
// A break as the panels separate groups of widgets with: transparent, 10
// pixels high.
void makeGap(ofxDatGuiBreak* gap);
