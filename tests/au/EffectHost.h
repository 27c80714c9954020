#pragma once

#include "TestSignal.h"

#include <AudioToolbox/AudioToolbox.h>

#include <cstddef>

namespace Quavelle::Test {

// Drives one Audio Unit instance through the public C API the way a host does: formats,
// properties, parameters, and renders whose input arrives through a render callback.
class EffectHost {
public:
    explicit EffectHost(AudioComponent component);
    ~EffectHost();
    EffectHost(const EffectHost&) = delete;
    EffectHost& operator=(const EffectHost&) = delete;

    // Status of opening the instance and connecting the input callback; 0 when usable.
    OSStatus openStatus() const { return status_; }
    AudioUnit unit() const { return instance_; }

    // 32-bit float, non-interleaved, on input 0 and output 0.
    OSStatus setFormat(double sampleRate, UInt32 inputChannels, UInt32 outputChannels);
    OSStatus setGlobalProperty(AudioUnitPropertyID id, UInt32 value);
    OSStatus setParameter(AudioUnitParameterID id, float value);
    // NaN when the unit refuses.
    float parameter(AudioUnitParameterID id) const;
    OSStatus initialize();
    OSStatus reset();

    // One slice; `in` has one vector per input channel, all as long as the slice. `out` gets
    // one vector per output channel.
    OSStatus render(const Channels& in, Channels& out);
    // The whole signal in slices of at most `sliceFrames`; stops at the first failure.
    OSStatus renderInSlices(const Channels& in, std::size_t sliceFrames, Channels& out);

    // The flags the input callback adds to the render's, from now on.
    void setInputFlags(AudioUnitRenderActionFlags flags) { inputFlags_ = flags; }
    // The render flags as the last render left them.
    AudioUnitRenderActionFlags lastRenderFlags() const { return lastFlags_; }
    // The next render has the last one's sample time again, as when a host pulls one output
    // for two inputs.
    void repeatSampleTime() { sampleTime_ = lastSampleTime_; }
    // Input callbacks so far.
    std::size_t pulls() const { return pulls_; }

private:
    static OSStatus provideInput(void* refCon, AudioUnitRenderActionFlags* flags,
                                 const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                                 AudioBufferList* ioData);

    AudioUnit instance_ = nullptr;
    OSStatus status_ = noErr;
    UInt32 outputChannels_ = 2;
    // A copy of the slice's input: processing in place writes into what the callback hands
    // over.
    Channels pendingInput_;
    Float64 sampleTime_ = 0;
    Float64 lastSampleTime_ = 0;
    AudioUnitRenderActionFlags inputFlags_ = 0;
    AudioUnitRenderActionFlags lastFlags_ = 0;
    std::size_t pulls_ = 0;
};

} // namespace Quavelle::Test
