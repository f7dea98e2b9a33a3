/*
 * Holds at most one spoutshm::Sender at a time. CreateSender replaces it, UpdateSender reuses it
 * only while the name matches, and SendImage and the getters return false, "" or 0 when none is
 * held.
 */
#include "SpoutSender.h"

#include <cassert>

#include "SpoutShm.h"

SpoutSender::SpoutSender() = default;
SpoutSender::~SpoutSender() = default;

bool SpoutSender::CreateSender(const char* name, unsigned int width, unsigned int height) {
    assert(name);
    // Dropping the old sender first removes its locked segment, so a new sender under the same
    // name is not refused as already running.
    sender_.reset();
    // Whole, so that a name too long is refused with its real length.
    sender_ = spoutshm::Sender::create(name, width, height);
    return sender_ != nullptr;
}

bool SpoutSender::UpdateSender(const char* name, unsigned int width, unsigned int height) {
    assert(name);
    if (!sender_ || sender_->name() != name) return CreateSender(name, width, height);
    return sender_->resize(width, height);
}

bool SpoutSender::SendImage(const unsigned char* pixels, unsigned int width, unsigned int height, bool bInvert) {
    return sender_ && sender_->send(pixels, width, height, bInvert);
}

void SpoutSender::ReleaseSender() { sender_.reset(); }

bool SpoutSender::IsInitialized() const { return sender_ != nullptr; }
// The pointer is valid until the sender is replaced or released.
const char* SpoutSender::GetName() const { return sender_ ? sender_->name().c_str() : ""; }
unsigned int SpoutSender::GetWidth() const { return sender_ ? sender_->width() : 0; }
unsigned int SpoutSender::GetHeight() const { return sender_ ? sender_->height() : 0; }
long SpoutSender::GetFrame() const { return sender_ ? long(sender_->framesSent()) : 0; }
