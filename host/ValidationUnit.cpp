/*
 * Renders one Audio Unit a slice at a time under conditions a check chooses. The constructor sets
 * the format on both buses and installs deliverInput, which AudioUnitRender calls back for input
 * during render(). The callback reads signal_ at the time stamp it is given, so the same sample
 * time yields the same input. A connection made with connectTo() replaces the callback as the
 * source.
 */
#include "host/ValidationUnit.h"

#include <algorithm>
#include <cstring>

namespace Quavelle::Host {

ValidationUnit::ValidationUnit(const PluginHost& plugin, int channels, double sampleRate,
                               const Channels& signal)
    : unit_(plugin.open()), channelCount_(channels), signal_(signal) {
    AudioStreamBasicDescription format{};
    // 32 valid bits in 32-bit words: float, not big-endian, non-interleaved.
    FillOutASBDForLPCM(format, sampleRate, static_cast<UInt32>(channels), 32, 32, true, false,
                       true);
    for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
        unit_.setProperty(kAudioUnitProperty_StreamFormat, scope, format,
                          "the plug-in refuses its format");
    // The unit keeps this pointer, so the object must stay at its address while the unit can
    // render.
    const AURenderCallbackStruct callback{&ValidationUnit::deliverInput, this};
    unit_.setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, callback,
                      "the plug-in refuses the input callback");
}

void ValidationUnit::connectTo(const ValidationUnit& upstream) {
    // Only the upstream unit's handle is passed on, so `upstream` has to outlive the renders of
    // this one.
    const AudioUnitConnection connection{upstream.unit_.get(), 0, 0};
    unit_.setProperty(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, connection,
                      "the plug-in refuses a connection");
}

// Real-time: runs inside AudioUnitRender, so it only copies.
OSStatus ValidationUnit::deliverInput(void* refCon, AudioUnitRenderActionFlags* flags,
                                      const AudioTimeStamp* timeStamp, UInt32, UInt32 frames,
                                      AudioBufferList* data) {
    auto* self = static_cast<ValidationUnit*>(refCon);
    // Counted before the failure exits, so a refused pull shows in pulls() too.
    ++self->pulls_;
    if (self->inputStatus_ != noErr)
        return self->inputStatus_;
    if (data->mNumberBuffers != UInt32(self->channelCount_))
        return kAudio_ParamError;
    // A negative sample time reads from the start of the signal.
    const auto start = static_cast<std::size_t>(std::max(0.0, timeStamp->mSampleTime));
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
        auto* samples = static_cast<float*>(data->mBuffers[c].mData);
        if (samples == nullptr)
            return kAudio_ParamError;
        const std::vector<float>& channel = self->signal_[c];
        for (UInt32 i = 0; i < frames; ++i)
            samples[i] = start + i < channel.size() ? channel[start + i] : 0.0f;
        data->mBuffers[c].mDataByteSize = frames * sizeof(float);
    }
    *flags |= self->inputFlags_;
    return noErr;
}

ValidationUnit::Slice ValidationUnit::render(double sampleTime, UInt32 frames, bool callerBuffers) {
    Slice slice;
    slice.output.assign(static_cast<std::size_t>(channelCount_), std::vector<float>(frames));
    // AudioBufferList already contains one AudioBuffer, so two channels need room for just one
    // more.
    std::vector<std::byte> storage(sizeof(AudioBufferList) +
                                   sizeof(AudioBuffer) * (channelCount_ - 1));
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = static_cast<UInt32>(channelCount_);
    for (int c = 0; c < channelCount_; ++c)
        list->mBuffers[c] = AudioBuffer{1, frames * UInt32(sizeof(float)),
                                        callerBuffers ? slice.output[c].data() : nullptr};
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    slice.status = AudioUnitRender(unit_.get(), &slice.flags, &timeStamp, 0, frames, list);
    if (slice.status != noErr)
        return slice;
    for (int c = 0; c < channelCount_; ++c) {
        const void* data = list->mBuffers[c].mData;
        // A unit may put its own pointer in the list even when it was given buffers, so the
        // pointers are compared rather than `callerBuffers` consulted. A null pointer leaves the
        // zeros from above.
        if (data != slice.output[c].data()) {
            slice.unitBuffers = true;
            if (data != nullptr)
                std::memcpy(slice.output[c].data(), data, frames * sizeof(float));
        }
    }
    return slice;
}

} // namespace Quavelle::Host
