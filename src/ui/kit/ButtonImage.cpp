// The editor's image on the kit's button: icons, and the pictures of image
// sources in the source pane.
#include "ofLog.h"
#include "ofUtils.h"
#include "ofxDatGuiControls.h"

void ofxDatGuiButton::loadImage(const std::string& path, bool useDataPath) {
    if (!useDataPath) ofDisableDataPath();
    imageLoaded_ = image_.load(path);
    if (!imageLoaded_) ofLogWarning("ofxDatGuiButton", "image load failed");
    if (!useDataPath) ofEnableDataPath();
}
