#include "mapping/ofxSpout2Receiver.h"

#include <cassert>
#include <cstring>

#include "SpoutReceiver.h"
#include "ofLog.h"

namespace {

constexpr std::size_t kMaxNameBytes = sizeof(ofxSpout2::Receiver::senderName) - 1;

// The longest prefix of at most kMaxNameBytes bytes that does not end inside
// a UTF-8 sequence. A byte after the cut that is a continuation byte means the
// cut splits a character, so it moves back to that character's first byte (at
// most three steps, which also bounds the walk for text that is not UTF-8).
std::size_t cutLength(const std::string& name) {
    if (name.size() <= kMaxNameBytes) return name.size();
    std::size_t cut = kMaxNameBytes;
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80; };
    while (cut > kMaxNameBytes - 3 && continuation(cut)) --cut;
    return cut;
}

}  // namespace

namespace ofxSpout2 {

Receiver::Receiver() = default;
// Declared here, where SpoutReceiver is complete; the texture goes with its members.
Receiver::~Receiver() = default;

void Receiver::setup() {
    sdkReceiver = std::make_unique<SpoutReceiver>();
    connected = false;
    texture.clear();
}

void Receiver::connect(const std::string& name) {
    const std::size_t length = cutLength(name);
    if (length < name.size())
        ofLogWarning("ofxSpout2::Receiver")
            << "sender name longer than " << kMaxNameBytes << " bytes, cut to: " << name.substr(0, length);
    std::memcpy(senderName, name.data(), length);
    senderName[length] = '\0';
    reconnect();
}

void Receiver::reconnect() {
    assert(sdkReceiver && "call setup() first");
    unsigned int width = 0, height = 0;
    // A sender that is not there yet is normal: the pool asks again later.
    if (!sdkReceiver->CreateReceiver(senderName, width, height, false)) return;
    texture.allocate(static_cast<int>(width), static_cast<int>(height), GL_RGBA);
    connected = true;
}

void Receiver::updateTexture() {
    assert(sdkReceiver && "call setup() first");
    if (!texture.isAllocated()) return;
    unsigned int width = static_cast<unsigned int>(texture.getWidth());
    unsigned int height = static_cast<unsigned int>(texture.getHeight());
    const ofTextureData& data = texture.getTextureData();
    if (!sdkReceiver->ReceiveTexture(senderName, width, height, data.textureID, data.textureTarget, false,
                                     0)) {
        // The last frame stays on show; the next call re-opens the sender by
        // name as soon as it is back, so no reconnection pass is needed.
        ofLogWarning() << "spout failed to receive texture";
        sdkReceiver->ReleaseReceiver();
        return;
    }
    // A new size comes with nothing copied; the next receive fills the new storage.
    if (width != static_cast<unsigned int>(texture.getWidth()) ||
        height != static_cast<unsigned int>(texture.getHeight()))
        texture.allocate(static_cast<int>(width), static_cast<int>(height), GL_RGBA);
}

void Receiver::bind() {
    if (texture.isAllocated()) texture.bind(0);
}

void Receiver::unbind() {
    if (texture.isAllocated()) texture.unbind(0);
}

void Receiver::draw(float x, float y) {
    if (texture.isAllocated()) texture.draw(x, y);
}

}  // namespace ofxSpout2
