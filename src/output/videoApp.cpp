#include "output/videoApp.h"

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofLog.h"

ofEvent<void> outputWindowClosed;

videoApp::~videoApp() = default;

void videoApp::setup() {
    ofSetLogLevel(OF_LOG_VERBOSE);
    // ofEvents() is this window's event set while its setup runs.
    keyListener_ = ofEvents().keyPressed.newListener(this, &videoApp::onKeyPressed, OF_EVENT_ORDER_AFTER_APP);
}

void videoApp::draw() {
    ofBackground(ofColor::black);
    ofPushMatrix();
    ofScale(scale, scale, 1.0f);
    std::shared_ptr<MpDisplay> display = mapping ? mapping->getDisplay(displayId) : nullptr;
    if (display && mediaPool) {
        const glm::vec3 offset(static_cast<float>(display->x), static_cast<float>(display->y), 0.0f);
        // Over a copy, so that nothing reached from drawShape can pull a
        // shape out from under the loop by changing the model's list.
        const std::vector<std::shared_ptr<MpShape>> shapes = mapping->shapes;
        for (const auto& shape : shapes) mediaPool->drawShape(*shape, offset);
    }
    ofPopMatrix();
}

void videoApp::exit() {
    ofLogNotice() << "exit video app";
    if (owner) owner->removeOutputWindow(ofGetCurrentWindow());
    outputWindowClosed.notify();
}

void videoApp::setMapping(MpMapping* mapping_) { mapping = mapping_; }

void videoApp::onKeyPressed(ofKeyEventArgs& args) {
    if (owner) owner->onKeyPressed(args);
}
