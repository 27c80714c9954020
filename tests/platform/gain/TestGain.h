#pragma once

#include <AudioToolbox/AudioToolbox.h>

#include <AudioUnitSDK/AUEffectBase.h>

// A gain effect for exercising the SDK through the public C API:
// out = in * Gain + Offset, per channel, mono or stereo.
class TestGain : public ausdk::AUEffectBase {
public:
    enum : AudioUnitParameterID { kGain = 0, kOffset = 1, kMeter = 2, kParameterCount = 3 };
    // Global, UInt32, read-only: how many times Reset ran.
    static constexpr AudioUnitPropertyID kResetCountProperty = 64000;

    explicit TestGain(AudioComponentInstance instance);

    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags,
                                const AudioBufferList& inBuffer, AudioBufferList& outBuffer,
                                UInt32 frames) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                              AudioUnitParameterInfo& outInfo) override;
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;

private:
    UInt32 resetCount_ = 0;
};
