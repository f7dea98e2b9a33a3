// SpoutSender: shares frames under a sender name, for receivers in other
// processes of the same user (SpoutReceiver.h). Built on SpoutShm.h.
//
// Provides (the SDK's names):
//   CreateSender, UpdateSender, SendImage, ReleaseSender,
//   IsInitialized, GetName, GetWidth, GetHeight, GetFrame
// Leaves out: SendTexture and SendFbo (frames come from memory here, not from a
// GL texture, so a sender needs no GL context), pixel formats other than RGBA8
// (SendImage has no format argument), frame-rate control (the caller paces).
//
// One object is at most one sender. It is listed from CreateSender until
// ReleaseSender or destruction; a sender that dies unreleased is removed by
// whoever next lists the senders. A process that forks keeps its senders alive
// for as long as the child keeps the inherited descriptors open.
// Not thread-safe: call one object from one thread at a time.
#pragma once

#include <memory>

namespace spoutshm {
class Sender;
}

class SpoutSender {
public:
    SpoutSender();
    ~SpoutSender();  // releases the sender
    SpoutSender(const SpoutSender&) = delete;
    SpoutSender& operator=(const SpoutSender&) = delete;

    // Starts sharing under name (1 to 255 bytes of any text) at width x
    // height; it becomes the active sender. False, with a warning, when the
    // name is taken by a live sender or the size is out of range. A sender this
    // object already had is released first.
    bool CreateSender(const char* name, unsigned int width, unsigned int height);
    // Changes the size; with a different name, starts a new sender instead.
    bool UpdateSender(const char* name, unsigned int width, unsigned int height);
    // Shares width*height RGBA8 pixels, top row first (bottom row first with
    // bInvert). A size other than the current one updates the sender first.
    bool SendImage(const unsigned char* pixels, unsigned int width, unsigned int height, bool bInvert = false);
    void ReleaseSender();

    bool IsInitialized() const;
    const char* GetName() const;  // "" when not initialised
    unsigned int GetWidth() const;
    unsigned int GetHeight() const;
    long GetFrame() const;  // frames sent since CreateSender

private:
    std::unique_ptr<spoutshm::Sender> sender_;
};
