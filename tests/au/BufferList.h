#pragma once

#include <CoreAudioTypes/CoreAudioTypes.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Quavelle::Test {

// An AudioBufferList with any number of one-channel float buffers, owning only the list
// itself; the samples stay in the caller's vectors.
class BufferList {
public:
    // One buffer per vector, pointing at all of its samples.
    explicit BufferList(std::vector<std::vector<float>>& channels);
    // `count` buffers with null data.
    explicit BufferList(std::size_t count);

    AudioBufferList& list() { return *reinterpret_cast<AudioBufferList*>(storage_.get()); }
    float* data(std::size_t buffer) { return static_cast<float*>(list().mBuffers[buffer].mData); }

private:
    std::unique_ptr<std::byte[]> storage_;
};

} // namespace Quavelle::Test
