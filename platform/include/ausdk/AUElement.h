#pragma once

#include <AudioToolbox/AudioUnitProperties.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <memory>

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

} // namespace ausdk
