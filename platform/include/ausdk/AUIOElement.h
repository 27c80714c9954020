#pragma once

#include <ausdk/AUBufferList.h>
#include <ausdk/AUElement.h>

namespace ausdk {

// An input or output element: its stream format and its buffer list.
class AUIOElement : public AUElement {
public:
    // The format starts as 44.1 kHz stereo 32-bit float, non-interleaved.
    explicit AUIOElement(AUBase& audioUnit);

    const AudioStreamBasicDescription& GetStreamFormat() const noexcept { return mStreamFormat; }
    // Takes the format as it is; the unit validates it first.
    virtual OSStatus SetStreamFormat(const AudioStreamBasicDescription& format);

    UInt32 NumberChannels() const noexcept { return mStreamFormat.mChannelsPerFrame; }
    bool IsInterleaved() const noexcept {
        return (mStreamFormat.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
    }
    // Buffers a list for this format holds: one per channel unless interleaved.
    UInt32 NumberBuffers() const noexcept { return IsInterleaved() ? 1 : NumberChannels(); }

    // Allocates (at Initialize) for the current format.
    void AllocateBuffer(UInt32 maxFrames);
    void DeallocateBuffer() noexcept { mBuffers.Deallocate(); }

    // Render thread.
    AudioBufferList& PrepareBuffer(UInt32 frames) noexcept {
        return mBuffers.PrepareBuffer(mStreamFormat, frames);
    }
    AudioBufferList& PrepareNullBuffer(UInt32 frames) noexcept {
        return mBuffers.PrepareNullBuffer(mStreamFormat, frames);
    }
    AudioBufferList& SetBufferList(const AudioBufferList& list) noexcept {
        return mBuffers.SetBufferList(list);
    }
    AudioBufferList& GetBufferList() noexcept { return mBuffers.GetBufferList(); }
    // Copies this list's pointers and sizes into `list`.
    void CopyBufferListTo(AudioBufferList& list) const noexcept;
    // Copies the samples into `list`'s buffers, buffer by buffer, up to the smaller size.
    void CopyBufferContentsTo(AudioBufferList& list) const noexcept;

private:
    AudioStreamBasicDescription mStreamFormat{};
    AUBufferList mBuffers;
};

} // namespace ausdk
