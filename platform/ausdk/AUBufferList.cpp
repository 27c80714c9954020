/*
 * Manages a variable-length AudioBufferList together with the float storage its entries can point
 * into. Allocate sizes both from a stream format and a maximum frame count, and must run before
 * the other methods hand out the list. Each Prepare call then rewrites every entry for the coming
 * slice, while SetBufferList redirects entries to memory owned elsewhere.
 */
#include <ausdk/AUBufferList.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace ausdk {
namespace {

UInt32 buffersFor(const AudioStreamBasicDescription& format) noexcept {
    return (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 ? format.mChannelsPerFrame
                                                                         : 1;
}

UInt32 samplesPerFrameInBuffer(const AudioStreamBasicDescription& format) noexcept {
    return (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 ? 1
                                                                         : format.mChannelsPerFrame;
}

} // namespace

void AUBufferList::FreeDeleter::operator()(void* memory) const noexcept {
    std::free(memory);
}

void AUBufferList::Allocate(const AudioStreamBasicDescription& format, UInt32 maxFrames) {
    // Dropping the old memory first also zeroes the counts, so a failed malloc leaves an empty
    // object rather than counts that describe freed storage.
    Deallocate();
    const UInt32 bufferCount = buffersFor(format);
    const std::size_t listBytes = offsetof(AudioBufferList, mBuffers) +
                                  sizeof(AudioBuffer) * (bufferCount > 0 ? bufferCount : 1);
    void* memory = std::malloc(listBytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    // Zeroing leaves each entry with a null data pointer and no size until a Prepare call or
    // SetBufferList fills it in.
    std::memset(memory, 0, listBytes);
    mList.reset(static_cast<AudioBufferList*>(memory));
    mList->mNumberBuffers = bufferCount;
    // Widened before multiplying, so the product is not cut to 32 bits where size_t is larger.
    const std::size_t samplesPerBuffer =
        static_cast<std::size_t>(samplesPerFrameInBuffer(format)) * maxFrames;
    mSamples = std::make_unique<float[]>(samplesPerBuffer * bufferCount);
    mBufferCount = bufferCount;
    mAllocatedFrames = maxFrames;
    mSamplesPerBuffer = static_cast<UInt32>(samplesPerBuffer);
}

void AUBufferList::Deallocate() noexcept {
    mList.reset();
    mSamples.reset();
    mBufferCount = 0;
    mAllocatedFrames = 0;
    mSamplesPerBuffer = 0;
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
    for (UInt32 i = 0; i < mBufferCount; ++i) {
        AudioBuffer& buffer = mList->mBuffers[i];
        buffer.mNumberChannels = channels;
        buffer.mDataByteSize = frames * format.mBytesPerFrame;
        // Buffers are spaced by the allocated maximum, not by the frames requested: with 512
        // samples per buffer, buffer 1 starts at sample 512 even when only 64 frames are prepared.
        buffer.mData = withSamples
                           ? mSamples.get() + static_cast<std::size_t>(i) * mSamplesPerBuffer
                           : nullptr;
    }
    return *mList;
}

AudioBufferList& AUBufferList::SetBufferList(const AudioBufferList& other) noexcept {
    // The smaller count bounds the loop, so a longer source list cannot write past the entries
    // allocated here.
    const UInt32 count = other.mNumberBuffers < mBufferCount ? other.mNumberBuffers : mBufferCount;
    for (UInt32 i = 0; i < count; ++i) {
        mList->mBuffers[i] = other.mBuffers[i];
    }
    return *mList;
}

} // namespace ausdk
