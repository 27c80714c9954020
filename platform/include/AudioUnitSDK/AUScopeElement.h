#pragma once

#include <AudioToolbox/AudioUnitProperties.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <AudioUnitSDK/AUBuffer.h>
#include <AudioUnitSDK/AUUtility.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ausdk {

class AUBase;

// One element of a scope: its indexed parameters (IDs 0 to count - 1), one atomic float each,
// and its optional name. Parameter reads and writes are real-time safe from any thread.
class AUElement {
public:
    explicit AUElement(AUBase& audioUnit) noexcept;
    virtual ~AUElement();

    AUElement(const AUElement&) = delete;
    AUElement& operator=(const AUElement&) = delete;

    AUBase& GetAudioUnit() const noexcept { return audioUnit_; }

    // Allocates and zeroes the storage; call while setting up the unit, never while rendering.
    void UseIndexedParameters(UInt32 numberOfParameters);
    UInt32 GetNumberOfParameters() const noexcept { return parameterCount_; }
    void GetParameterList(AudioUnitParameterID* outList) const noexcept;
    bool HasParameterID(AudioUnitParameterID paramID) const noexcept {
        return paramID < parameterCount_;
    }

    // Acquire load. Throws AUException(kAudioUnitErr_InvalidParameter) for an unknown ID.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID paramID) const;
    // Release store, not clamped. Throws AUException(kAudioUnitErr_InvalidParameter) for an
    // unknown ID.
    void SetParameter(AudioUnitParameterID paramID, AudioUnitParameterValue value);

    // Render thread: applies a scheduled event to the slice piece that starts at
    // sliceOffsetInBuffer. An immediate event sets its value; a ramp sets the value it has
    // reached at the piece start.
    virtual void SetScheduledEvent(AudioUnitParameterID paramID,
                                   const AudioUnitParameterEvent& event, UInt32 sliceOffsetInBuffer,
                                   UInt32 sliceDurationFrames);

    // Get rule: not retained for the caller. Null when the element has no name.
    CFStringRef GetName() const noexcept { return elementName_.get(); }
    bool HasName() const noexcept { return bool(elementName_); }
    // Retains the new name; null removes it.
    void SetName(CFStringRef name) noexcept;

private:
    using ParameterValue = std::atomic<AudioUnitParameterValue>;
    static_assert(ParameterValue::is_always_lock_free);

    AUBase& audioUnit_;
    std::unique_ptr<ParameterValue[]> parameters_;
    UInt32 parameterCount_ = 0;
    CFRef<CFStringRef> elementName_;
};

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

protected:
    AUBufferList& IOBuffer() noexcept { return buffers_; }

private:
    AudioStreamBasicDescription streamFormat_{};
    AUBufferList buffers_;
};

// The elements of one scope (global, input, output, group or part), numbered from 0.
class AUScope {
public:
    AUScope() = default;

    void Initialize(AudioUnitScope scope) noexcept { scope_ = scope; }
    AudioUnitScope GetScope() const noexcept { return scope_; }

    void AddElement(std::unique_ptr<AUElement> element);
    UInt32 GetNumberOfElements() const noexcept { return static_cast<UInt32>(elements_.size()); }
    // Null when there is no such element.
    AUElement* GetElement(UInt32 index) const noexcept {
        return index < elements_.size() ? elements_[index].get() : nullptr;
    }
    // Throws AUException(kAudioUnitErr_InvalidElement) when there is no such input or output
    // element.
    AUIOElement& GetIOElement(UInt32 index) const;
    bool HasElementWithName() const noexcept;

private:
    AudioUnitScope scope_ = kAudioUnitScope_Global;
    std::vector<std::unique_ptr<AUElement>> elements_;
};

} // namespace ausdk
