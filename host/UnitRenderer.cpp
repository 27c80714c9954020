/*
 * Feeds caller-supplied audio through an Audio Unit one slice at a time. The constructor
 * configures the unit and registers deliverInput() as its input source. Each render() call stores
 * the input pointers and frame count in members, and the unit reads them back through that
 * callback before AudioUnitRender returns. The pull counters and the sample time run on from one
 * call to the next.
 */
#include "host/UnitRenderer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Quavelle::Host {

namespace {

AudioStreamBasicDescription floatFormat(int channels, double sampleRate) {
    AudioStreamBasicDescription format{};
    FillOutASBDForLPCM(format, sampleRate, static_cast<UInt32>(channels), 32, 32, true, false,
                       true);
    return format;
}

std::string layoutName(int channels) {
    return channels == 1 ? "mono" : "stereo";
}

} // namespace

// AudioBufferList already contains one AudioBuffer, so the storage adds channels - 1 more: one
// extra for stereo, none for mono.
UnitRenderer::UnitRenderer(UnitHandle& unit, int channels, double sampleRate, UInt32 maxSlice)
    : unit_(unit), channelCount_(channels),
      outputListStorage_(sizeof(AudioBufferList) + sizeof(AudioBuffer) * (channels - 1)) {
    const AudioStreamBasicDescription format = floatFormat(channels, sampleRate);
    const std::string refusal = "the plug-in refuses " + layoutName(channels) + " audio at " +
                                std::to_string(static_cast<long long>(sampleRate)) + " Hz";
    unit.setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, format, refusal);
    unit.setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, format, refusal);

    const auto current =
        unit.property<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                              "cannot read the plug-in's slice limit");
    // The limit is only ever raised. A maxSlice of 0 therefore keeps the unit's own limit.
    if (maxSlice > current)
        unit.setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, maxSlice,
                         "the plug-in refuses slices of " + std::to_string(maxSlice) + " frames");

    // The unit keeps this raw pointer, so the renderer must stay at the same address.
    const AURenderCallbackStruct callback{&UnitRenderer::deliverInput, this};
    unit.setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, callback,
                     "the plug-in refuses the input callback");
}

// Real-time: runs inside AudioUnitRender, so it only copies.
OSStatus UnitRenderer::deliverInput(void* refCon, AudioUnitRenderActionFlags*,
                                    const AudioTimeStamp*, UInt32, UInt32 frames,
                                    AudioBufferList* data) {
    auto* self = static_cast<UnitRenderer*>(refCon);
    // Counted before the tests below, so a refused pull still shows in pullCount() and
    // largestPull().
    ++self->pulls_;
    self->largest_ = std::max(self->largest_, frames);
    // The input buffers are only known to hold currentFrames_ frames; copying more would read past
    // them.
    if (frames > self->currentFrames_)
        return kAudioUnitErr_TooManyFramesToProcess;
    if (data->mNumberBuffers != UInt32(self->channelCount_))
        return kAudio_ParamError;
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
        AudioBuffer& buffer = data->mBuffers[c];
        // A unit may pass buffers to fill or null pointers; for null it gets the caller's input
        // buffer itself, without a copy.
        if (buffer.mData)
            std::memcpy(buffer.mData, self->currentInput_[c], frames * sizeof(float));
        else
            buffer.mData = self->currentInput_[c];
        buffer.mDataByteSize = frames * sizeof(float);
    }
    return noErr;
}

OSStatus UnitRenderer::render(float* const* input, float* const* output, UInt32 frames) {
    currentInput_ = input;
    currentFrames_ = frames;

    auto* list = reinterpret_cast<AudioBufferList*>(outputListStorage_.data());
    list->mNumberBuffers = static_cast<UInt32>(channelCount_);
    for (int c = 0; c < channelCount_; ++c)
        list->mBuffers[c] = AudioBuffer{1, frames * UInt32(sizeof(float)), output[c]};

    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime_;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus status = AudioUnitRender(unit_.get(), &flags, &timeStamp, 0, frames, list);
    // Time advances even when the slice fails: three 512-frame calls start at 0, 512 and 1024
    // whatever their status.
    sampleTime_ += frames;
    if (status != noErr)
        return status;
    // A unit may hand back its own buffers instead of filling the ones it was given.
    for (int c = 0; c < channelCount_; ++c)
        if (list->mBuffers[c].mData != output[c])
            std::memcpy(output[c], list->mBuffers[c].mData, frames * sizeof(float));
    return noErr;
}

} // namespace Quavelle::Host
