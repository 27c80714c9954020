/*
 * Owns the memory behind an audio element's buffers: one block for a variable-length
 * AudioBufferList and one float array shared out among its entries. Allocate has to come first,
 * because the Prepare methods fill in that list and return it. The list's data pointers may then
 * aim at own memory, at nothing, or at another owner's memory after SetBufferList, while own
 * memory stays allocated. The two copy methods move samples between own memory and wherever the
 * list points, and skip a buffer where the two are the same.
 */
#include <AudioUnitSDK/AUBuffer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ausdk {
namespace {

UInt32 buffersFor(const AudioStreamBasicDescription& format) noexcept {
    // Non-interleaved stereo needs two buffers of one channel each; interleaved stereo needs a
    // single buffer that carries both channels.
    return (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 ? format.mChannelsPerFrame
                                                                         : 1;
}

UInt32 samplesPerFrameInBuffer(const AudioStreamBasicDescription& format) noexcept {
    return (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 ? 1
                                                                         : format.mChannelsPerFrame;
}

} // namespace

// The list block comes from malloc, so it has to go back through free rather than delete.
void AUBufferList::FreeDeleter::operator()(void* memory) const noexcept {
    std::free(memory);
}

void AUBufferList::Allocate(const AudioStreamBasicDescription& format, UInt32 maxFrames) {
    Deallocate();
    const UInt32 bufferCount = buffersFor(format);
    // AudioBufferList declares a trailing array of one entry, so the block is sized from that
    // array's offset plus the entries needed. One entry is reserved even for zero channels.
    const std::size_t listBytes = offsetof(AudioBufferList, mBuffers) +
                                  sizeof(AudioBuffer) * (bufferCount > 0 ? bufferCount : 1);
    void* memory = std::malloc(listBytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    std::memset(memory, 0, listBytes);
    list_.reset(static_cast<AudioBufferList*>(memory));
    list_->mNumberBuffers = bufferCount;
    const std::size_t samplesPerBuffer =
        static_cast<std::size_t>(samplesPerFrameInBuffer(format)) * maxFrames;
    // The array is value-initialised, so it starts as silence. Non-interleaved stereo with 512
    // frames takes 512 samples per buffer and 1024 in total.
    samples_ = std::make_unique<float[]>(samplesPerBuffer * bufferCount);
    bufferCount_ = bufferCount;
    allocatedFrames_ = maxFrames;
    samplesPerBuffer_ = static_cast<UInt32>(samplesPerBuffer);
}

void AUBufferList::Deallocate() noexcept {
    list_.reset();
    samples_.reset();
    bufferCount_ = 0;
    allocatedFrames_ = 0;
    samplesPerBuffer_ = 0;
}

AudioBufferList& AUBufferList::PrepareBuffer(const AudioStreamBasicDescription& format,
                                             UInt32 frames) noexcept {
    return Prepare(format, frames, true);
}

AudioBufferList& AUBufferList::PrepareNullBuffer(const AudioStreamBasicDescription& format,
                                                 UInt32 frames) noexcept {
    return Prepare(format, frames, false);
}

AudioBufferList& AUBufferList::Prepare(const AudioStreamBasicDescription& format, UInt32 frames,
                                       bool withSamples) noexcept {
    const UInt32 channels = samplesPerFrameInBuffer(format);
    for (UInt32 i = 0; i < bufferCount_; ++i) {
        AudioBuffer& buffer = list_->mBuffers[i];
        buffer.mNumberChannels = channels;
        buffer.mDataByteSize = frames * format.mBytesPerFrame;
        buffer.mData = withSamples ? OwnMemory(i) : nullptr;
    }
    return *list_;
}

AudioBufferList& AUBufferList::SetBufferList(const AudioBufferList& other) noexcept {
    // Only entries present in both lists are taken over. Pointers and sizes are copied, not
    // samples, so the other list's memory must stay valid while this one is used.
    const UInt32 count = other.mNumberBuffers < bufferCount_ ? other.mNumberBuffers : bufferCount_;
    for (UInt32 i = 0; i < count; ++i) {
        list_->mBuffers[i] = other.mBuffers[i];
    }
    return *list_;
}

void AUBufferList::CopyContentsToOwnMemory(UInt32 bytes) noexcept {
    const std::size_t capacity = std::size_t{samplesPerBuffer_} * sizeof(float);
    for (UInt32 i = 0; i < bufferCount_; ++i) {
        const void* from = list_->mBuffers[i].mData;
        if (from != nullptr && from != OwnMemory(i)) {
            // The clamp keeps a large byte count from writing past this buffer's share of the
            // array.
            std::memmove(OwnMemory(i), from, std::min<std::size_t>(bytes, capacity));
        }
    }
}

void AUBufferList::CopyContentsFromOwnMemory(UInt32 bytes) noexcept {
    const std::size_t capacity = std::size_t{samplesPerBuffer_} * sizeof(float);
    for (UInt32 i = 0; i < bufferCount_; ++i) {
        AudioBuffer& buffer = list_->mBuffers[i];
        if (buffer.mData != nullptr && buffer.mData != OwnMemory(i)) {
            std::memmove(buffer.mData, OwnMemory(i), std::min<std::size_t>(bytes, capacity));
        }
    }
}

void AUBufferList::ZeroBuffer(AudioBufferList& list) noexcept {
    for (UInt32 i = 0; i < list.mNumberBuffers; ++i) {
        AudioBuffer& buffer = list.mBuffers[i];
        if (buffer.mData != nullptr) {
            // Clears as many bytes as the buffer itself declares, so mDataByteSize must match the
            // memory behind mData.
            std::memset(buffer.mData, 0, buffer.mDataByteSize);
        }
    }
}

} // namespace ausdk
