/*
 * Lays out an AudioBufferList in one zeroed byte block, because the C struct declares a single
 * trailing buffer and longer lists need room behind it.
 */
#include "BufferList.h"

#include <new>

namespace Quavelle::Test {

// Space for one buffer stays even at count 0, as the struct built there contains one.
BufferList::BufferList(std::size_t count)
    : storage_(new std::byte[offsetof(AudioBufferList, mBuffers) +
                             sizeof(AudioBuffer) * (count > 0 ? count : 1)]()) {
    auto* bufferList = new (storage_.get()) AudioBufferList{};
    bufferList->mNumberBuffers = UInt32(count);
    for (std::size_t i = 0; i < count; ++i)
        bufferList->mBuffers[i] = AudioBuffer{1, 0, nullptr};
}

BufferList::BufferList(std::vector<std::vector<float>>& channels) : BufferList(channels.size()) {
    for (std::size_t i = 0; i < channels.size(); ++i)
        list().mBuffers[i] =
            AudioBuffer{1, UInt32(channels[i].size() * sizeof(float)), channels[i].data()};
}

} // namespace Quavelle::Test
