// ofxSpout2::SenderList: the live senders (other programs sharing frames
// under a name) that exist right now, for the source pane's scan, which adds
// a Spout source for every sender it has none for. Receiving frames is the
// Receiver's work (ofxSpout2Receiver.h); this only lists names.
//
// Make one for a scan and drop it afterwards; it holds no connection. The
// list is shared with other programs and may change between calls, so a name
// read after the count may be gone:
//   ofxSpout2::SenderList senders;
//   char name[ofxSpout2::kSenderNameSize];
//   for (int i = 0; i < senders.getSenderCount(); ++i)
//       if (senders.getSenderName(i, name)) { ...name... }   // else it stopped: skip
// Use one object from one thread at a time.
#pragma once

#include <memory>

class SpoutReceiver;

namespace ofxSpout2 {

// A name buffer: at most 255 bytes of text and the terminating NUL.
constexpr int kSenderNameSize = 256;

class SenderList {
public:
    SenderList();
    ~SenderList();
    SenderList(const SenderList&) = delete;
    SenderList& operator=(const SenderList&) = delete;

    // The senders registered now; ones whose program died are dropped first.
    int getSenderCount();
    // Copies the name of the sender at index (0 = the oldest) into name,
    // NUL-terminated. False, leaving name as it was, when there is no sender
    // at that index any more.
    bool getSenderName(int index, char (&name)[kSenderNameSize]);

private:
    std::unique_ptr<SpoutReceiver> sdkReceiver;
};

}  // namespace ofxSpout2
