#pragma once

#include <CoreAudioTypes/CoreAudioTypes.h>

#include <cstddef>
#include <memory>

namespace ausdk {

// An element's audio buffer list: the list record, sized for the element's buffer count,
// and optionally sample memory of its own. Allocate and Deallocate allocate and free; every
// other operation is real-time safe.
class AUBufferList {
public:
    AUBufferList() = default;

    // One buffer per channel (non-interleaved) or one buffer in all, each of maxFrames frames.
    void Allocate(const AudioStreamBasicDescription& format, UInt32 maxFrames);
    void Deallocate() noexcept;
    bool IsAllocated() const noexcept { return list_ != nullptr; }
    UInt32 GetAllocatedFrames() const noexcept { return allocatedFrames_; }

    // Points the list at the own sample memory, sized for `frames`.
    AudioBufferList& PrepareBuffer(const AudioStreamBasicDescription& format,
                                   UInt32 frames) noexcept;
    // Null data pointers for a producer that supplies its own memory.
    AudioBufferList& PrepareNullBuffer(const AudioStreamBasicDescription& format,
                                       UInt32 frames) noexcept;
    // Takes another list's pointers and sizes; its buffer count must match this list's.
    AudioBufferList& SetBufferList(const AudioBufferList& other) noexcept;
    AudioBufferList& GetBufferList() noexcept { return *list_; }
    const AudioBufferList& GetBufferList() const noexcept { return *list_; }

    // Copies the first `bytes` of each buffer the list points at into the own sample memory,
    // or the other way; a buffer that is the own memory already is left alone.
    void CopyContentsToOwnMemory(UInt32 bytes) noexcept;
    void CopyContentsFromOwnMemory(UInt32 bytes) noexcept;

    // Zeroes the samples the list points at.
    static void ZeroBuffer(AudioBufferList& list) noexcept;

private:
    float* OwnMemory(UInt32 buffer) const noexcept {
        return samples_.get() + static_cast<std::size_t>(buffer) * samplesPerBuffer_;
    }

    AudioBufferList& Prepare(const AudioStreamBasicDescription& format, UInt32 frames,
                             bool withSamples) noexcept;

    struct FreeDeleter {
        void operator()(void* memory) const noexcept;
    };

    std::unique_ptr<AudioBufferList, FreeDeleter> list_;
    std::unique_ptr<float[]> samples_;
    UInt32 bufferCount_ = 0;
    UInt32 allocatedFrames_ = 0;
    UInt32 samplesPerBuffer_ = 0;
};

} // namespace ausdk
