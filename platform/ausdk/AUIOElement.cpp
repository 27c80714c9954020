/*
 * Keeps an element's stream format and its sample buffers. AllocateBuffer sizes the buffers from
 * the format held at that moment, so the format has to be set first. The buffers are then handed
 * on in two ways: CopyBufferListTo shares the pointers, while CopyBufferContentsTo moves the
 * samples.
 */
#include <ausdk/AUBase.h>
#include <ausdk/AUIOElement.h>

#include <algorithm>
#include <cstring>

namespace ausdk {

AUIOElement::AUIOElement(AUBase& audioUnit) : AUElement(audioUnit) {
    // Two channels of 32-bit float, non-interleaved, so each channel has its own buffer and a
    // frame takes 4 bytes in it.
    FillOutASBDForLPCM(streamFormat_, AUBase::kAUDefaultSampleRate, 2, 32, 32, true, false, true);
}

OSStatus AUIOElement::SetStreamFormat(const AudioStreamBasicDescription& format) {
    streamFormat_ = format;
    streamFormat_.mReserved = 0;
    return noErr;
}

void AUIOElement::AllocateBuffer(UInt32 maxFrames) {
    buffers_.Allocate(streamFormat_, maxFrames);
}

void AUIOElement::CopyBufferListTo(AudioBufferList& list) const noexcept {
    const AudioBufferList& own = buffers_.GetBufferList();
    const UInt32 count = std::min(own.mNumberBuffers, list.mNumberBuffers);
    for (UInt32 i = 0; i < count; ++i) {
        // Afterwards the list aliases this element's memory.
        list.mBuffers[i] = own.mBuffers[i];
    }
}

void AUIOElement::CopyBufferContentsTo(AudioBufferList& list) const noexcept {
    const AudioBufferList& own = buffers_.GetBufferList();
    const UInt32 count = std::min(own.mNumberBuffers, list.mNumberBuffers);
    for (UInt32 i = 0; i < count; ++i) {
        const AudioBuffer& from = own.mBuffers[i];
        AudioBuffer& to = list.mBuffers[i];
        const UInt32 bytes = std::min(from.mDataByteSize, to.mDataByteSize);
        if (bytes > 0 && from.mData != to.mData) {
            std::memmove(to.mData, from.mData, bytes);
        }
        // Reports what was copied, the smaller of the two sizes.
        to.mDataByteSize = bytes;
    }
}

} // namespace ausdk
