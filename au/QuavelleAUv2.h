#pragma once

#include "au/RenderCache.h"
#include "dsp/QuavelleDSP.h"

#include <AudioToolbox/AudioToolbox.h>

#include <AudioUnitSDK/AUEffectBase.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace Quavelle {

// The effect unit a host opens: seven global parameters, mono or stereo in place, rendered by
// one chorus engine. The SDK base does the component plumbing; this class prepares, feeds and
// clears the engine and names the editor.
class QuavelleAUv2 : public ausdk::AUEffectBase {
public:
    // The sample rates Initialize accepts, in Hz: from 1 Hz, below which the engine's arithmetic
    // breaks down (a rate of 1e-300 gives NaN), up to the SDK's own format limit of 3 MHz
    // (exclusive); anything else is refused with kAudioUnitErr_FormatNotSupported.
    static constexpr double kMinimumSampleRate = 1.0;
    static constexpr double kMaximumSampleRate = 3.0e6;

    explicit QuavelleAUv2(AudioComponentInstance instance);
    ~QuavelleAUv2() override;

    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    // Render thread, real-time: no allocation, no lock. A slice already rendered is answered
    // from the render cache.
    OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                       UInt32 bus, UInt32 frames) override;
    // Render thread: applies the ramped events to each piece of a slice cut at scheduled events.
    OSStatus ProcessScheduledSlice(void* userData, UInt32 startFrame, UInt32 frames,
                                   UInt32 totalFrames) override;
    // Render thread, real-time: no allocation, no lock. Output is flagged as silence only where
    // it is: after a silent input the delayed voices and the feedback still ring.
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags,
                                const AudioBufferList& inBuffer, AudioBufferList& outBuffer,
                                UInt32 frames) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                              AudioUnitParameterInfo& outInfo) override;
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;

    // The chorus rings on after its input (ChorusTail.h); hosts read this, it is not set.
    bool SupportsTail() override { return true; }
    Float64 GetTailTime() override;

    // The factory presets of params/FactoryPresets.h, numbered in its order.
    OSStatus GetPresets(CFArrayRef* outData) const override;
    // Sets every parameter to the preset's value and makes it the current preset;
    // kAudioUnitErr_InvalidPropertyValue for a number that names none.
    OSStatus NewFactoryPresetSet(const AUPreset& inNewFactoryPreset) override;

    // The host's bypass, without a click: bypass switched on, the engine crossfades to the
    // input before the SDK takes over passing it (ShouldBypassEffect stays false until then);
    // switched off, the SDK resets the engine first, as ever, and the engine fades in from the
    // input. Host thread.
    void SetBypassEffect(bool inFlag) noexcept override;

    // Read-only views for diagnostics and tests; the host never sees them.
    const QuavelleDSP& engine() const { return dsp_; }
    std::size_t scratchFrames() const { return scratchBuffer_.size(); }

protected:
    // Render thread: the SDK passes the input only once the engine's own crossfade is there.
    bool ShouldBypassEffect() noexcept override;

private:
    // The value each ramp being scheduled has at `frame`, for the parameters it is the latest
    // event of.
    void applyRamps(UInt32 frame) noexcept;

    QuavelleDSP dsp_;
    // Receives the engine's right channel in mono, where it is discarded.
    std::vector<float> scratchBuffer_;
    RenderCache renderCache_;
    // Set when bypass goes off (on the host's thread), taken by the next render: the SDK has
    // reset the engine, so it fades in from the input, wherever its crossfade stood.
    std::atomic<bool> fadeIn_{false};
};

} // namespace Quavelle
