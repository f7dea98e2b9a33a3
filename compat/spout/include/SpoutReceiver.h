// SpoutReceiver: receives the frames of one sender (SpoutSender.h, or the
// zb-spout-sender tool) into a GL texture, and lists the senders that exist.
// The receiving side of the Spout SDK on Linux, built on SpoutShm.h.
//
// Provides (the SDK's names and signatures):
//   CreateReceiver, ReceiveTexture, ReleaseReceiver, GetSenderCount, GetSenderName
//   and IsConnected.
// Leaves out: ReceiveImage into memory (use spoutshm::Reader), the shared
// texture that ReceiveTexture with TextureID 0 leaves bound in the SDK (here
// TextureID 0 only keeps the connection up to date), sender selection dialogs,
// memory-share modes, frame-rate and CPU/GPU options.
//
// Name buffers: `name` is the caller's NUL-terminated buffer of at least 256
// chars. A name is 1 to 255 bytes of any text; a buffer that holds a longer
// name is refused, never overrun. The calls that connect to the active sender
// (the most recently started one) write its name into the buffer.
//
// Typical use, once per frame with the GL context current:
//   if (!receiver.ReceiveTexture(name, w, h, tex.id, tex.target)) { lost: keep
//       the old picture; the next call re-opens the sender by name }
//   else if (w, h differ from the texture's size) { reallocate; nothing was copied }
//
// GL: ReceiveTexture needs a current context and GLEW's entry points (the
// window layer initialises GLEW). It binds the texture on the active unit and
// restores the previous binding and the unpack state it changes; a caller's
// pixel-unpack buffer is unbound for the copy and bound again afterwards.
// Destroying the receiver releases it; it owns no GL objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The GL headers' own typedef: repeating it is legal in C++, so this header
// may come before or after GLEW without pulling GL in.
typedef unsigned int GLuint;

namespace spoutshm {
class Reader;
}

class SpoutReceiver {
public:
    SpoutReceiver();
    ~SpoutReceiver();
    SpoutReceiver(const SpoutReceiver&) = delete;
    SpoutReceiver& operator=(const SpoutReceiver&) = delete;

    // Opens the sender called `name`, or the active sender when `name` is
    // empty or bUseActive is set (its name is then written into `name`).
    // True when it is running; width and height then hold its size. A receiver
    // that was open is released first. Needs no GL context.
    bool CreateReceiver(char* name, unsigned int& width, unsigned int& height, bool bUseActive = false);

    // Copies the sender's newest frame into the texture TextureID (of
    // TextureTarget: GL_TEXTURE_2D when 0, or GL_TEXTURE_RECTANGLE), top row
    // of the picture in row 0 of the texture (bottom row with bInvert).
    // width and height are the caller's idea of the sender's size. Results:
    //   true, frame copied   - the texture holds the newest frame. A texture
    //                          whose storage is not width x height is
    //                          (re)specified as GL_RGBA8 at that size first.
    //   true, nothing copied - the sender had just been (re)opened, or its
    //                          size differs from width x height: width and
    //                          height now hold its size; or it has sent no
    //                          frame (none new since the last copy into this
    //                          texture).
    //   false                - the sender cannot be reached (stopped, died, or
    //                          its frames were refused); the receiver is
    //                          released and the texture left as it was.
    // When not open, the call first opens the sender named in `name` (the
    // active one if `name` is empty), so a sender that comes back under the
    // same name resumes without a CreateReceiver. HostFBO is accepted for the
    // SDK's signature; no framebuffer is bound here.
    bool ReceiveTexture(char* name, unsigned int& width, unsigned int& height, GLuint TextureID = 0,
                        GLuint TextureTarget = 0, bool bInvert = false, GLuint HostFBO = 0);

    // Closes the connection; a later ReceiveTexture re-opens it by name.
    void ReleaseReceiver();
    bool IsConnected() const;

    // The senders running now, oldest first; dead ones are removed on the way.
    // A name that does not fit MaxSize chars with its NUL, or an index out of
    // range (a sender may stop between the calls), gives false.
    int GetSenderCount();
    bool GetSenderName(int index, char* name, int MaxSize = 256);

private:
    bool open(char* name, unsigned int& width, unsigned int& height, bool useActive);

    std::unique_ptr<spoutshm::Reader> reader_;
    // What the texture last received, so that an unchanged frame is not copied again.
    uint64_t copiedFrame_ = 0;
    GLuint copiedTexture_ = 0;
    GLuint copiedTarget_ = 0;
    bool copiedInverted_ = false;
    std::string staging_;  // flipped rows for bInvert
};
