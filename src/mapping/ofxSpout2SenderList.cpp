/*
 * Hands each query straight to one SpoutReceiver that is made with the list and released with it.
 */
#include "mapping/ofxSpout2SenderList.h"

#include "SpoutReceiver.h"

namespace ofxSpout2 {

SenderList::SenderList() : sdkReceiver(std::make_unique<SpoutReceiver>()) {}
SenderList::~SenderList() = default;

int SenderList::getSenderCount() {
    return sdkReceiver->GetSenderCount();
}

bool SenderList::getSenderName(int index, char (&name)[kSenderNameSize]) {
    // The limit passed is the whole buffer, terminating NUL included.
    return sdkReceiver->GetSenderName(index, name, kSenderNameSize);
}

}  // namespace ofxSpout2
