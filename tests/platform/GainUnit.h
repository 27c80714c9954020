#pragma once

#include "TestBufferList.h"

#include <AudioToolbox/AudioToolbox.h>

#include <vector>

// The test gain component from its bundle, registered once per process, and one instance of
// it opened through the public C API: both scopes set to a float format, the input fed by a
// render callback with a known signal.
class GainUnit {
public:
    static constexpr OSType kType = 0x61756678;         // 'aufx'
    static constexpr OSType kSubtype = 0x74476169;      // 'tGai'
    static constexpr OSType kManufacturer = 0x51765473; // 'QvTs'
    static constexpr AudioUnitPropertyID kResetCountProperty = 64000;
    enum : AudioUnitParameterID { kGain = 0, kOffset = 1, kMeter = 2 };

    static AudioComponent component();
    static AudioStreamBasicDescription floatFormat(UInt32 channels, Float64 sampleRate);
    // The input signal: exact in single precision, different per channel and frame.
    static float source(UInt32 channel, SInt64 frame);

    explicit GainUnit(UInt32 channels = 2, Float64 sampleRate = 48000.0, bool withInput = true);
    ~GainUnit();
    GainUnit(const GainUnit&) = delete;
    GainUnit& operator=(const GainUnit&) = delete;

    // After dispose(), the handle the host would still hold.
    AudioUnit unit() const noexcept { return instance_; }
    UInt32 channels() const noexcept { return channelCount_; }

    // Renders output bus 0 at the next sample time.
    OSStatus render(UInt32 frames, AudioBufferList* output,
                    AudioUnitRenderActionFlags* flags = nullptr);

    float parameter(AudioUnitParameterID id) const;
    OSStatus setParameter(AudioUnitParameterID id, float value);
    UInt32 uint32Property(AudioUnitPropertyID id) const;
    OSStatus setUInt32Property(AudioUnitPropertyID id, UInt32 value);
    // Disposes of the instance now rather than at destruction.
    OSStatus dispose();

    // When set, the callback points the buffers at `hostInput` instead of filling the unit's.
    bool repointInput = false;
    std::vector<std::vector<float>> hostInput;
    // The data pointers the callback handed over in the last pull.
    std::vector<const float*> pulledBuffers;
    UInt32 pulls = 0;

private:
    static OSStatus inputProc(void* refCon, AudioUnitRenderActionFlags* flags,
                              const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                              AudioBufferList* data);

    AudioUnit instance_ = nullptr;
    bool disposed_ = false;
    UInt32 channelCount_;
    Float64 sampleTime_ = 0;
};
