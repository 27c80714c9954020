/*
 * Drives one instance of the test gain component the way a host would, so that tests can check its
 * results against a predictable input. Construction finds the component, opens it and sets both
 * formats, but leaves AudioUnitInitialize to the test, which must call it before rendering. A
 * render passes the running sample time to the unit; when the unit asks for input, the callback
 * turns that time back into a frame number and writes the matching signal. The callback also
 * records the pull count and buffer addresses on the object, where tests can inspect them.
 */
#include "GainUnit.h"

#include <AudioToolbox/AudioComponentBundle.h>
#include <CoreFoundation/CFRef.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

AudioComponent GainUnit::component() {
    // The lambda runs on the first call and its result is kept for the process. If it throws, the
    // static stays uninitialized and the next call tries the registration again.
    static const AudioComponent registered = [] {
        const char* path = TEST_GAIN_BUNDLE;
        const CFRef url(CFURLCreateFromFileSystemRepresentation(
                            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path),
                            static_cast<CFIndex>(std::strlen(path)), true),
                        kCFAdopt);
        UInt32 count = 0;
        const OSStatus status = QAudioComponentRegisterBundle(url.get(), &count);
        if (status != noErr) {
            throw std::runtime_error("the test gain bundle does not register");
        }
        const AudioComponentDescription desc{kType, kSubtype, kManufacturer, 0, 0};
        return AudioComponentFindNext(nullptr, &desc);
    }();
    return registered;
}

AudioStreamBasicDescription GainUnit::floatFormat(UInt32 channels, Float64 sampleRate) {
    AudioStreamBasicDescription format{};
    // The flags after the two bit sizes mean float, not big-endian, non-interleaved. Each channel
    // therefore has its own buffer, and a frame is 4 bytes however many channels there are.
    FillOutASBDForLPCM(format, sampleRate, channels, 32, 32, true, false, true);
    return format;
}

float GainUnit::source(UInt32 channel, SInt64 frame) {
    // The ramp repeats every 64 frames: frame 70 of channel 1 gives 6/64 + 1 = 1.09375.
    return static_cast<float>(frame % 64) / 64.0f + static_cast<float>(channel);
}

GainUnit::GainUnit(UInt32 channels, Float64 sampleRate, bool withInput) : channelCount_(channels) {
    if (AudioComponentInstanceNew(component(), &instance_) != noErr) {
        throw std::runtime_error("the test gain does not open");
    }
    const AudioStreamBasicDescription format = floatFormat(channels, sampleRate);
    for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        if (AudioUnitSetProperty(instance_, kAudioUnitProperty_StreamFormat, scope, 0, &format,
                                 sizeof format) != noErr) {
            throw std::runtime_error("the test gain refuses its format");
        }
    }
    if (withInput) {
        // The unit keeps this object's address for its callbacks, so the object has to stay in
        // place while the instance is alive.
        const AURenderCallbackStruct callback{&GainUnit::inputProc, this};
        AudioUnitSetProperty(instance_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                             0, &callback, sizeof callback);
    }
    // Sized per channel in frames; with repointInput set, a pull must not exceed 8192 frames.
    hostInput.assign(channels, std::vector<float>(8192, 0.0f));
}

GainUnit::~GainUnit() {
    if (!disposed_) {
        AudioComponentInstanceDispose(instance_);
    }
}

OSStatus GainUnit::dispose() {
    // Set first so that the destructor does not dispose of the same instance again, whatever
    // status comes back.
    disposed_ = true;
    return AudioComponentInstanceDispose(instance_);
}

OSStatus GainUnit::render(UInt32 frames, AudioBufferList* output,
                          AudioUnitRenderActionFlags* flags) {
    AudioTimeStamp time{};
    time.mSampleTime = sampleTime_;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags noFlags = 0;
    const OSStatus status =
        AudioUnitRender(instance_, flags != nullptr ? flags : &noFlags, &time, 0, frames, output);
    // Time advances even when the render fails: after a refused first call of 2000 frames, the
    // next one starts at 2000.
    sampleTime_ += frames;
    return status;
}

float GainUnit::parameter(AudioUnitParameterID id) const {
    // An unlikely start value makes a read that wrote nothing easy to recognise; a failed
    // expectation does not stop the return.
    AudioUnitParameterValue value = -1234.0f;
    EXPECT_EQ(AudioUnitGetParameter(instance_, id, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
}

OSStatus GainUnit::setParameter(AudioUnitParameterID id, float value) {
    return AudioUnitSetParameter(instance_, id, kAudioUnitScope_Global, 0, value, 0);
}

UInt32 GainUnit::uint32Property(AudioUnitPropertyID id) const {
    UInt32 value = 0xDEADBEEF;
    UInt32 size = sizeof value;
    EXPECT_EQ(AudioUnitGetProperty(instance_, id, kAudioUnitScope_Global, 0, &value, &size), noErr);
    EXPECT_EQ(size, sizeof value);
    return value;
}

OSStatus GainUnit::setUInt32Property(AudioUnitPropertyID id, UInt32 value) {
    return AudioUnitSetProperty(instance_, id, kAudioUnitScope_Global, 0, &value, sizeof value);
}

OSStatus GainUnit::inputProc(void* refCon, AudioUnitRenderActionFlags*,
                             const AudioTimeStamp* timeStamp, UInt32, UInt32 frames,
                             AudioBufferList* data) {
    auto* self = static_cast<GainUnit*>(refCon);
    ++self->pulls;
    self->pulledBuffers.clear();
    const auto start = static_cast<SInt64>(timeStamp->mSampleTime);
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b) {
        AudioBuffer& buffer = data->mBuffers[b];
        // Repointing comes before the address is read, so the signal is written to, and recorded
        // from, the host's memory.
        if (self->repointInput) {
            buffer.mData = self->hostInput[b].data();
            buffer.mDataByteSize = frames * sizeof(float);
        }
        auto* samples = static_cast<float*>(buffer.mData);
        for (UInt32 i = 0; i < frames; ++i) {
            samples[i] = source(b, start + i);
        }
        self->pulledBuffers.push_back(samples);
    }
    return noErr;
}
