#pragma once

#include <ausdk/AUBufferList.h>
#include <ausdk/AUElement.h>

namespace ausdk {

// An input or output element: its stream format and its buffer list.
class AUIOElement : public AUElement {
public:
    // The format starts as 44.1 kHz stereo 32-bit float, non-interleaved.
    explicit AUIOElement(AUBase& audioUnit);

    const AudioStreamBasicDescription& GetStreamFormat() const noexcept { return streamFormat_; }
    // Takes the format as it is; the unit validates it first.
    virtual OSStatus SetStreamFormat(const AudioStreamBasicDescription& format);

    UInt32 NumberChannels() const noexcept { return streamFormat_.mChannelsPerFrame; }
    bool IsInterleaved() const noexcept {
        return (streamFormat_.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
    }
    // Buffers a list for this format holds: one per channel unless interleaved.
    UInt32 NumberBuffers() const noexcept { return IsInterleaved() ? 1 : NumberChannels(); }

    // Allocates (at Initialize) for the current format.
    void AllocateBuffer(UInt32 maxFrames);
    void DeallocateBuffer() noexcept { buffers_.Deallocate(); }

    // Render thread.
    AudioBufferList& PrepareBuffer(UInt32 frames) noexcept {
        return buffers_.PrepareBuffer(streamFormat_, frames);
    }
    AudioBufferList& PrepareNullBuffer(UInt32 frames) noexcept {
        return buffers_.PrepareNullBuffer(streamFormat_, frames);
    }
    AudioBufferList& SetBufferList(const AudioBufferList& list) noexcept {
        return buffers_.SetBufferList(list);
    }
    AudioBufferList& GetBufferList() noexcept { return buffers_.GetBufferList(); }
    // Copies this list's pointers and sizes into `list`.
    void CopyBufferListTo(AudioBufferList& list) const noexcept;
    // Copies the samples into `list`'s buffers, buffer by buffer, up to the smaller size.
    void CopyBufferContentsTo(AudioBufferList& list) const noexcept;

private:
    AudioStreamBasicDescription streamFormat_{};
    AUBufferList buffers_;
};

} // namespace ausdk
