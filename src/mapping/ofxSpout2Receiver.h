// ofxSpout2::Receiver: the frames of one live sender (another program sharing
// its picture under a name) in a texture that the media pool binds, measures
// and draws like an image's.
//
// The pool creates one per Spout source and drives it: setup() and connect()
// once, reconnect() about once a second while not connected, updateTexture()
// every frame of the main window. All calls on the main thread with a GL
// context current (connect and reconnect allocate the texture).
#pragma once

#include <memory>
#include <string>

#include "ofTexture.h"

class SpoutReceiver;

namespace ofxSpout2 {

class Receiver {
public:
    Receiver();
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    void setup();
    // Stores the sender name (an empty name means the active sender, whose
    // name is then stored) and tries to open it. A name longer than 255 bytes
    // is cut there, on a character boundary, with a warning.
    void connect(const std::string& name);
    void reconnect();
    // Receives the sender's current frame. A sender that has gone keeps its
    // last frame on show and is tried again on the next call.
    void updateTexture();

    void bind();
    void unbind();
    void draw(float x, float y);

    // Opened at least once, with the texture allocated.
    bool connected = false;
    char senderName[256] = {};
    ofTexture texture;

private:
    std::unique_ptr<SpoutReceiver> sdkReceiver;
};

}  // namespace ofxSpout2
