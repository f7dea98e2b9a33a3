/*
 * Stateless drawing and styling helpers shared by every pane and property panel.
 */
#include "UiFrame.h"

#include "ofGraphics.h"
#include "ofxDatGuiControls.h"

void drawUiFrame(float x, float y, float width, float height) {
    ofPushStyle();
    ofFill();
    ofSetColor(51, 51, 51);
    ofDrawRectRounded(x, y, width, height, 4);
    ofPopStyle();
}

void makeGap(ofxDatGuiBreak* gap) {
    gap->setOpacity(0);
    gap->setHeight(10);
}
