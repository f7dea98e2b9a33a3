/*
 * Implements the receiver on top of spoutshm::Reader. Names come from the caller's fixed-size
 * buffers, open finds and sizes a sender, and ReceiveTexture checks that the sender is alive and
 * its size matches before copying its newest frame into a GL texture. The copied* fields remember
 * what was last uploaded so an unchanged frame is skipped. UnpackState brackets each upload so the
 * caller's bindings and unpack settings come back. The listing calls build a fresh list from
 * listSenders on every call.
 */
#include <GL/glew.h>

#include "SpoutReceiver.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "SpoutShm.h"

namespace {

constexpr std::size_t kNameBuffer = spoutshm::kMaxNameBytes + 1;

// The name in a caller's buffer; false when it does not end within 256 chars.
bool bufferedName(const char* name, std::string_view& out) {
    // strnlen never reads past 256 chars. A length of 256 means no NUL was found inside the
    // buffer, so the name is refused.
    const std::size_t length = strnlen(name, kNameBuffer);
    if (length > spoutshm::kMaxNameBytes) return false;
    out = std::string_view(name, length);
    return true;
}

void writeName(char* buffer, const std::string& name) {
    // Copies the NUL as well: at most 256 bytes, which fits the documented caller buffer.
    std::memcpy(buffer, name.c_str(), name.size() + 1);  // names are at most 255 bytes
}

// Saves what the copy changes of the caller's GL state and puts it back.
class UnpackState {
public:
    explicit UnpackState(GLenum target) : target_(target) {
        // Records the binding of the target that will be used, so the destructor rebinds the same
        // kind of texture.
        glGetIntegerv(target == GL_TEXTURE_RECTANGLE ? GL_TEXTURE_BINDING_RECTANGLE : GL_TEXTURE_BINDING_2D,
                      &texture_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows_);
        glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels_);
        // Only bound when somebody created a buffer, so GLEW is initialised then.
        if (buffer_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Makes GL read tightly packed RGBA8 rows of width*4 bytes from the start of the pointer,
        // whatever the caller had set.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    }
    ~UnpackState() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows_);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels_);
        // Rebinds only when the constructor unbound something.
        if (buffer_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(buffer_));
        glBindTexture(target_, GLuint(texture_));
    }
    UnpackState(const UnpackState&) = delete;
    UnpackState& operator=(const UnpackState&) = delete;

private:
    GLenum target_;
    GLint texture_ = 0, buffer_ = 0, alignment_ = 4, rowLength_ = 0, skipRows_ = 0, skipPixels_ = 0;
};

// Into the bound texture: a sub-image when its storage has the frame's size,
// else new GL_RGBA8 storage of that size.
void upload(GLenum target, const uint8_t* pixels, uint32_t width, uint32_t height) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    // A texture with no storage yet reports 0x0, so e.g. a first 1920x1080 frame takes the
    // glTexImage2D branch and allocates.
    if (uint32_t(w) == width && uint32_t(h) == height)
        glTexSubImage2D(target, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(target, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace

SpoutReceiver::SpoutReceiver() = default;
SpoutReceiver::~SpoutReceiver() = default;

bool SpoutReceiver::open(char* name, unsigned int& width, unsigned int& height, bool useActive) {
    // Releasing first means a failed open leaves the receiver disconnected rather than attached to
    // the old sender.
    ReleaseReceiver();
    std::string_view wanted;
    if (!bufferedName(name, wanted)) return false;
    std::string active;
    if (useActive || wanted.empty()) {
        spoutshm::SenderInfo info;
        if (!spoutshm::findActiveSender(info)) return false;
        // The name is kept in active so that wanted, a view, still points at live memory after
        // info is gone.
        active = info.name;
        wanted = active;
    }
    reader_ = spoutshm::Reader::open(wanted);
    uint32_t w = 0, h = 0;
    // A sender whose announced size is refused is dropped at once, so no reader is kept that
    // cannot be read.
    if (reader_ && !reader_->senderSize(w, h)) reader_.reset();
    if (!reader_) return false;
    // Written back only when the active sender was chosen; an explicit name is already in the
    // buffer.
    if (!active.empty()) writeName(name, active);
    width = w;
    height = h;
    return true;
}

bool SpoutReceiver::CreateReceiver(char* name, unsigned int& width, unsigned int& height, bool bUseActive) {
    assert(name);
    return open(name, width, height, bUseActive);
}

bool SpoutReceiver::ReceiveTexture(char* name, unsigned int& width, unsigned int& height, GLuint TextureID,
                                   GLuint TextureTarget, bool bInvert, GLuint /*HostFBO*/) {
    assert(name);
    std::string_view wanted;
    if (!bufferedName(name, wanted)) {
        ReleaseReceiver();
        return false;
    }
    // Filling an empty buffer with the open sender's name lets the next call compare names instead
    // of switching.
    if (reader_ && wanted.empty()) writeName(name, reader_->name());
    else if (reader_ && wanted != reader_->name()) ReleaseReceiver();  // the caller switched senders
    // A fresh open returns here with the sender's size and copies nothing, which is the "just
    // (re)opened" result.
    if (!reader_) return open(name, width, height, false);

    uint32_t senderWidth = 0, senderHeight = 0;
    if (!reader_->senderAlive() || !reader_->senderSize(senderWidth, senderHeight)) {
        ReleaseReceiver();
        return false;
    }
    // E.g. the caller passes 0x0 and the sender is 1280x720: both are updated, true is returned,
    // and the next call with 1280x720 copies.
    if (senderWidth != width || senderHeight != height) {
        width = senderWidth;
        height = senderHeight;
        return true;
    }
    if (TextureID == 0) return true;
    const GLenum target = TextureTarget ? TextureTarget : GL_TEXTURE_2D;
    const uint64_t latest = reader_->latestFrame();
    // Returning before the skip check means the comparison below never sees 0.
    if (latest == 0) return true;
    // All four must match. The same frame into another texture, target or orientation is uploaded
    // again.
    if (latest == copiedFrame_ && TextureID == copiedTexture_ && target == copiedTarget_ &&
        bInvert == copiedInverted_)
        return true;

    uint64_t frame = 0;
    bool sized = false;
    spoutshm::Reader::Status status;
    {
        // The inner scope runs the destructor, restoring GL state, before the status is handled.
        UnpackState state(target);
        glBindTexture(target, TextureID);
        status = reader_->read([&](const spoutshm::FrameView& f) {
            // A frame of the old size that raced a resize is not the sender's picture any more.
            sized = f.width == width && f.height == height;
            frame = f.frame;
            if (!sized) return;
            if (!bInvert) {
                upload(target, f.pixels, f.width, f.height);
                return;
            }
            // Staging row y takes picture row height-1-y. With height 4, staging row 0 gets row 3.
            const std::size_t row = std::size_t(f.width) * 4;
            staging_.resize(row * f.height);
            for (uint32_t y = 0; y < f.height; ++y)
                std::memcpy(&staging_[row * y], f.pixels + row * (f.height - 1 - y), row);
            upload(target, reinterpret_cast<const uint8_t*>(staging_.data()), f.width, f.height);
        });
    }
    switch (status) {
        case spoutshm::Reader::Status::Ok:
            // Ok with a mismatched size uploaded nothing, so nothing is recorded and a later call
            // tries again.
            if (sized) {
                copiedFrame_ = frame;
                copiedTexture_ = TextureID;
                copiedTarget_ = target;
                copiedInverted_ = bInvert;
            }
            return true;
        case spoutshm::Reader::Status::NoFrame:
        case spoutshm::Reader::Status::Torn:
            return true;
        case spoutshm::Reader::Status::Gone:
        case spoutshm::Reader::Status::Refused:
            break;
    }
    ReleaseReceiver();
    return false;
}

void SpoutReceiver::ReleaseReceiver() {
    reader_.reset();
    // Zero never matches a latest frame that reaches the comparison, so the first frame after a
    // reopen is always copied.
    copiedFrame_ = 0;
    copiedTexture_ = 0;
    copiedTarget_ = 0;
}

bool SpoutReceiver::IsConnected() const { return reader_ != nullptr; }

int SpoutReceiver::GetSenderCount() { return int(spoutshm::listSenders().size()); }

bool SpoutReceiver::GetSenderName(int index, char* name, int MaxSize) {
    assert(name);
    const std::vector<spoutshm::SenderInfo> senders = spoutshm::listSenders();
    // Indexes come from a new list on each call, so a sender starting or stopping between calls
    // shifts them.
    if (index < 0 || std::size_t(index) >= senders.size()) return false;
    const std::string& found = senders[std::size_t(index)].name;
    // The NUL counts: with MaxSize 10, names of up to 9 bytes are accepted.
    if (MaxSize <= 0 || found.size() + 1 > std::size_t(MaxSize)) return false;
    writeName(name, found);
    return true;
}
