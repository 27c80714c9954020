#include "TestBufferList.h"

#include <cstddef>

TestBufferList::TestBufferList(UInt32 buffers, UInt32 frames, bool withMemory)
    : raw((offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (buffers + 1)) /
              sizeof(std::uint64_t) +
          1),
      memory(buffers, std::vector<float>(frames, -99.0f)),
      list(reinterpret_cast<AudioBufferList*>(raw.data())) {
    list->mNumberBuffers = buffers;
    for (UInt32 b = 0; b < buffers; ++b) {
        list->mBuffers[b].mNumberChannels = 1;
        list->mBuffers[b].mDataByteSize = static_cast<UInt32>(frames * sizeof(float));
        list->mBuffers[b].mData = withMemory ? memory[b].data() : nullptr;
    }
}
