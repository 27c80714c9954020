#pragma once

#include <AudioUnitSDK/AUBase.h>

#include <atomic>

namespace ausdk {

// An effect with one input and one output element: pulls its input, optionally in place,
// honours bypass, and hands the buffers to ProcessBufferLists, piece by piece when
// parameters are scheduled.
//
// Reset and the render thread: a host's Reset clears at once, on the host's thread, and, as
// the API requires, never while a render call runs. Switching bypass off is different: hosts
// do it from their interface while playing, so it only asks for a reset, which the render
// thread performs at the start of its next slice that is not bypassed, before processing it.
// Reset must therefore be real-time safe. (Initialize drops a pending request: it starts from a
// cleared state anyway.)
class AUEffectBase : public AUBase {
public:
    explicit AUEffectBase(AudioComponentInstance audioUnit, bool inProcessesInPlace = true);
    ~AUEffectBase() override;

    // Checks the channel counts of input 0 and output 0 against SupportedNumChannels:
    // kAudioUnitErr_FormatNotSupported when no configuration matches.
    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement) override;

    // Bypass (21) and in-place processing (29), global scope, 4-byte UInt32 values.
    OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement, UInt32& outDataSize,
                             bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, const void* inData,
                         UInt32 inDataSize) override;

    // Render thread.
    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inNumberFrames) override;
    OSStatus ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer,
                                   UInt32 inSliceFramesToProcess,
                                   UInt32 inTotalBufferFrames) override;

    // Render thread, real-time: the effect's processing of one slice (or slice piece).
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags,
                                        const AudioBufferList& inBuffer, AudioBufferList& outBuffer,
                                        UInt32 inFramesToProcess) = 0;

    bool ProcessesInPlace() const noexcept {
        return processesInPlace_.load(std::memory_order_relaxed);
    }
    void SetProcessesInPlace(bool inProcessesInPlace) noexcept {
        processesInPlace_.store(inProcessesInPlace, std::memory_order_relaxed);
    }
    // Acquire and release: a render that sees bypass switched off sees the reset it asks for.
    bool IsBypassEffect() const noexcept { return bypassEffect_.load(std::memory_order_acquire); }
    virtual void SetBypassEffect(bool inFlag) noexcept {
        bypassEffect_.store(inFlag, std::memory_order_release);
    }

    Float64 GetSampleRate() { return Output(0).GetStreamFormat().mSampleRate; }
    UInt32 GetNumberOfChannels() { return Output(0).GetStreamFormat().mChannelsPerFrame; }

    using AUBase::GetParameter;
    using AUBase::SetParameter;
    // Global element 0; real-time safe. Throw AUException(kAudioUnitErr_InvalidParameter)
    // for an unknown ID.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID paramID) {
        return Globals()->GetParameter(paramID);
    }
    void SetParameter(AudioUnitParameterID paramID, AudioUnitParameterValue value) {
        Globals()->SetParameter(paramID, value);
    }

protected:
    // Render thread: whether this slice passes the input through. It may differ from
    // IsBypassEffect (a unit that bypasses itself) but must honour it.
    virtual bool ShouldBypassEffect() noexcept { return IsBypassEffect(); }

private:
    std::atomic<bool> bypassEffect_{false};
    // Set when bypass goes off on an initialized unit; taken by the render thread.
    std::atomic<bool> resetPending_{false};
    std::atomic<bool> processesInPlace_;
};

} // namespace ausdk
