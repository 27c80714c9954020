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

UnitRenderer::UnitRenderer(UnitHandle& unit, int channels, double sampleRate, UInt32 maxSlice)
    : unit(unit), channelCount(channels),
      outputListStorage(sizeof(AudioBufferList) + sizeof(AudioBuffer) * (channels - 1)) {
    const AudioStreamBasicDescription format = floatFormat(channels, sampleRate);
    const std::string refusal = "the plug-in refuses " + layoutName(channels) + " audio at " +
                                std::to_string(static_cast<long long>(sampleRate)) + " Hz";
    unit.setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, format, refusal);
    unit.setProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, format, refusal);

    const auto current =
        unit.property<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                              "cannot read the plug-in's slice limit");
    if (maxSlice > current)
        unit.setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, maxSlice,
                         "the plug-in refuses slices of " + std::to_string(maxSlice) + " frames");

    const AURenderCallbackStruct callback{&UnitRenderer::deliverInput, this};
    unit.setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, callback,
                     "the plug-in refuses the input callback");
}

// Real-time: runs inside AudioUnitRender, so it only copies.
OSStatus UnitRenderer::deliverInput(void* refCon, AudioUnitRenderActionFlags*,
                                    const AudioTimeStamp*, UInt32, UInt32 frames,
                                    AudioBufferList* data) {
    auto* self = static_cast<UnitRenderer*>(refCon);
    ++self->pulls;
    self->largest = std::max(self->largest, frames);
    if (frames > self->currentFrames)
        return kAudioUnitErr_TooManyFramesToProcess;
    if (data->mNumberBuffers != UInt32(self->channelCount))
        return kAudio_ParamError;
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
        AudioBuffer& buffer = data->mBuffers[c];
        if (buffer.mData)
            std::memcpy(buffer.mData, self->currentInput[c], frames * sizeof(float));
        else
            buffer.mData = self->currentInput[c];
        buffer.mDataByteSize = frames * sizeof(float);
    }
    return noErr;
}

OSStatus UnitRenderer::render(float* const* input, float* const* output, UInt32 frames) {
    currentInput = input;
    currentFrames = frames;

    auto* list = reinterpret_cast<AudioBufferList*>(outputListStorage.data());
    list->mNumberBuffers = static_cast<UInt32>(channelCount);
    for (int c = 0; c < channelCount; ++c)
        list->mBuffers[c] = AudioBuffer{1, frames * UInt32(sizeof(float)), output[c]};

    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus status = AudioUnitRender(unit.get(), &flags, &timeStamp, 0, frames, list);
    sampleTime += frames;
    if (status != noErr)
        return status;
    // A unit may hand back its own buffers instead of filling the ones it was given.
    for (int c = 0; c < channelCount; ++c)
        if (list->mBuffers[c].mData != output[c])
            std::memcpy(output[c], list->mBuffers[c].mData, frames * sizeof(float));
    return noErr;
}

} // namespace Quavelle::Host
