/*
 * Opens an Audio Unit, feeds it input through a render callback and collects what it renders.
 * render() stores the slice in pendingInput_, and the unit pulls it back through provideInput()
 * while AudioUnitRender runs, so that copy has to be in place before the call. The sample clock
 * and the pull count carry over from one render to the next, and the channel count last accepted
 * by setFormat() decides how many output vectors a render fills.
 */
#include "EffectHost.h"

#include "BufferList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quavelle::Test {

EffectHost::EffectHost(AudioComponent component) {
    status_ = AudioComponentInstanceNew(component, &instance_);
    if (status_ != noErr)
        return;
    // The unit keeps this pointer as the callback's context, so the host has to stay at one
    // address while the instance lives; the deleted copy operations ensure that.
    const AURenderCallbackStruct callback{&EffectHost::provideInput, this};
    status_ = AudioUnitSetProperty(instance_, kAudioUnitProperty_SetRenderCallback,
                                   kAudioUnitScope_Input, 0, &callback, sizeof(callback));
}

EffectHost::~EffectHost() {
    // Tests the instance and not status_: if only connecting the callback failed, there is still
    // an open instance to dispose of.
    if (instance_ != nullptr)
        AudioComponentInstanceDispose(instance_);
}

OSStatus EffectHost::setFormat(double sampleRate, UInt32 inputChannels, UInt32 outChannels) {
    auto format = [sampleRate](UInt32 channels) {
        AudioStreamBasicDescription f{};
        // 32 valid bits in 32-bit words, float, not big-endian, non-interleaved. Each channel then
        // has its own buffer at 4 bytes a frame, whatever the channel count.
        FillOutASBDForLPCM(f, sampleRate, channels, 32, 32, true, false, true);
        return f;
    };
    const AudioStreamBasicDescription in = format(inputChannels);
    const AudioStreamBasicDescription out = format(outChannels);
    OSStatus result = AudioUnitSetProperty(instance_, kAudioUnitProperty_StreamFormat,
                                           kAudioUnitScope_Input, 0, &in, sizeof(in));
    if (result == noErr)
        result = AudioUnitSetProperty(instance_, kAudioUnitProperty_StreamFormat,
                                      kAudioUnitScope_Output, 0, &out, sizeof(out));
    // Changed only once both scopes have accepted, so a refused format leaves render() sizing its
    // output as before.
    if (result == noErr)
        outputChannels_ = outChannels;
    return result;
}

OSStatus EffectHost::setGlobalProperty(AudioUnitPropertyID id, UInt32 value) {
    return AudioUnitSetProperty(instance_, id, kAudioUnitScope_Global, 0, &value, sizeof(value));
}

OSStatus EffectHost::setParameter(AudioUnitParameterID id, float value) {
    return AudioUnitSetParameter(instance_, id, kAudioUnitScope_Global, 0, value, 0);
}

float EffectHost::parameter(AudioUnitParameterID id) const {
    // The getter's status is dropped; NaN remains if nothing is written, and as it equals nothing,
    // an equality check on it fails.
    AudioUnitParameterValue value = NAN;
    AudioUnitGetParameter(instance_, id, kAudioUnitScope_Global, 0, &value);
    return value;
}

OSStatus EffectHost::initialize() {
    return AudioUnitInitialize(instance_);
}

OSStatus EffectHost::reset() {
    return AudioUnitReset(instance_, kAudioUnitScope_Global, 0);
}

OSStatus EffectHost::render(const Channels& in, Channels& out) {
    const std::size_t frames = in.empty() ? 0 : in[0].size();
    pendingInput_ = in;
    out.assign(outputChannels_, std::vector<float>(frames));
    BufferList output(out);

    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime_;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    // Every call moves the clock on, so the unit answers from its last-render cache only when
    // asked to repeat a time.
    lastSampleTime_ = sampleTime_;
    // Two renders of 512 frames start at 0 and 512. repeatSampleTime() after the second sets the
    // clock back to 512, not to 0. The clock moves on even when the render fails.
    sampleTime_ += Float64(frames);
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus result =
        AudioUnitRender(instance_, &flags, &timeStamp, 0, UInt32(frames), &output.list());
    lastFlags_ = flags;
    // A unit may point the output buffers at its own memory instead of filling those it was given;
    // the samples are then copied into out. After a failure nothing is copied.
    for (std::size_t c = 0; c < out.size() && result == noErr; ++c)
        if (output.data(c) != out[c].data())
            std::memcpy(out[c].data(), output.data(c), frames * sizeof(float));
    return result;
}

OSStatus EffectHost::renderInSlices(const Channels& in, std::size_t sliceFrames, Channels& out) {
    const std::size_t total = in.empty() ? 0 : in[0].size();
    out.assign(outputChannels_, {});
    // sliceFrames must be above zero, or start would not advance. A signal of 1000 frames in
    // slices of 512 renders 512 and then 488.
    for (std::size_t start = 0; start < total; start += sliceFrames) {
        const std::size_t count = std::min(sliceFrames, total - start);
        Channels slice;
        const OSStatus result = render(framesOf(in, start, count), slice);
        if (result != noErr)
            return result;
        for (std::size_t c = 0; c < out.size(); ++c)
            out[c].insert(out[c].end(), slice[c].begin(), slice[c].end());
    }
    return noErr;
}

OSStatus EffectHost::provideInput(void* refCon, AudioUnitRenderActionFlags* flags,
                                  const AudioTimeStamp*, UInt32, UInt32 frames,
                                  AudioBufferList* ioData) {
    auto* self = static_cast<EffectHost*>(refCon);
    // Counted before the checks, so a pull that ends in an error counts too.
    ++self->pulls_;
    *flags |= self->inputFlags_;
    // Too few input channels are an error, while surplus ones are ignored.
    if (ioData->mNumberBuffers > self->pendingInput_.size())
        return kAudio_ParamError;
    for (UInt32 c = 0; c < ioData->mNumberBuffers; ++c) {
        std::vector<float>& source = self->pendingInput_[c];
        if (source.size() < frames)
            return kAudio_ParamError;
        AudioBuffer& buffer = ioData->mBuffers[c];
        // With no buffer supplied, the unit gets the pending copy itself and may overwrite it; it
        // stays valid until the next render replaces pendingInput_.
        if (buffer.mData == nullptr)
            buffer.mData = source.data();
        else
            std::memcpy(buffer.mData, source.data(), frames * sizeof(float));
        buffer.mDataByteSize = UInt32(frames * sizeof(float));
    }
    return noErr;
}

} // namespace Quavelle::Test
