/*
 * Lays out a variable-length buffer list in 64-bit words, with one single-channel float buffer per
 * entry and samples preset to -99.
 */
#include "TestBufferList.h"

#include <cstddef>

// One buffer on a 64-bit platform takes (8 + 32) / 8 + 1 = 6 words.
TestBufferList::TestBufferList(UInt32 buffers, UInt32 frames, bool withMemory)
    : raw_((offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (buffers + 1)) /
               sizeof(std::uint64_t) +
           1),
      memory_(buffers, std::vector<float>(frames, -99.0f)),
      list_(reinterpret_cast<AudioBufferList*>(raw_.data())) {
    list_->mNumberBuffers = buffers;
    for (UInt32 b = 0; b < buffers; ++b) {
        list_->mBuffers[b].mNumberChannels = 1;
        list_->mBuffers[b].mDataByteSize = static_cast<UInt32>(frames * sizeof(float));
        list_->mBuffers[b].mData = withMemory ? memory_[b].data() : nullptr;
    }
}
