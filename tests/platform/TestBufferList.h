#pragma once

#include <CoreAudioTypes/CoreAudioTypes.h>

#include <cstdint>
#include <vector>

// An AudioBufferList of a chosen buffer count, with memory of its own or null data pointers
// for a unit to fill in.
class TestBufferList {
public:
    TestBufferList(UInt32 buffers, UInt32 frames, bool withMemory = true);

    AudioBufferList* get() noexcept { return list_; }
    // The samples behind the list's current pointer of `buffer`.
    const float* data(UInt32 buffer) const noexcept {
        return static_cast<const float*>(list_->mBuffers[buffer].mData);
    }
    // The list's own memory, whatever the list points at now.
    std::vector<float>& storage(UInt32 buffer) { return memory_[buffer]; }

private:
    std::vector<std::uint64_t> raw_;
    std::vector<std::vector<float>> memory_;
    AudioBufferList* list_;
};
