/*
 * Runs an effect with one input and one output: a render pulls the input, then passes it through
 * when bypassed or has it processed, either whole or in slices when parameter events are
 * scheduled. Initialize decides beforehand whether the channel counts are acceptable. The property
 * setter and the render path share the pending reset flag: switching bypass off on an initialised
 * unit raises it, and the next render that is not bypassed takes it down and resets before
 * processing.
 */
#include <AudioUnitSDK/AUEffectBase.h>

#include <cstring>

namespace ausdk {
namespace {

// Tests actual channel counts against one supported pair, where -1 on one side stands for any
// count. A pair of 1 and 2 takes only mono in and stereo out, while -1 and 2 takes any input with
// stereo out.
bool channelsMatch(const AUChannelInfo& config, SInt32 inputs, SInt32 outputs) noexcept {
    const SInt32 in = config.inChannels;
    const SInt32 out = config.outChannels;
    // The pair of -1 and -2 allows any combination, such as 1 in and 6 out. It is handled first
    // because the last test would compare -2 with a real count and refuse it.
    if ((in == -1 && out == -2) || (in == -2 && out == -1)) {
        return true;
    }
    // Two -1 values mean any count as long as both sides agree: 2 in and 2 out passes, 1 in and 2
    // out does not. The last test alone would accept both.
    if (in == -1 && out == -1) {
        return inputs == outputs;
    }
    return (in == -1 || in == inputs) && (out == -1 || out == outputs);
}

} // namespace

AUEffectBase::AUEffectBase(AudioComponentInstance audioUnit, bool inProcessesInPlace)
    : AUBase(audioUnit, 1, 1), processesInPlace_(inProcessesInPlace) {}

AUEffectBase::~AUEffectBase() = default;

OSStatus AUEffectBase::Initialize() {
    // Initialising starts from a cleared state anyway.
    resetPending_.store(false, std::memory_order_relaxed);
    const auto inputs = static_cast<SInt32>(Input(0).NumberChannels());
    const auto outputs = static_cast<SInt32>(Output(0).NumberChannels());
    const AUChannelInfo* configs = nullptr;
    const UInt32 count = SupportedNumChannels(&configs);
    // A subclass that lists no configurations gets the default rule: equal, nonzero channel
    // counts.
    if (count == 0 || configs == nullptr) {
        if (inputs == outputs && inputs != 0) {
            return noErr;
        }
        return kAudioUnitErr_FormatNotSupported;
    }
    for (UInt32 i = 0; i < count; ++i) {
        if (channelsMatch(configs[i], inputs, outputs)) {
            return noErr;
        }
    }
    return kAudioUnitErr_FormatNotSupported;
}

void AUEffectBase::Cleanup() {}

OSStatus AUEffectBase::Reset(AudioUnitScope inScope, AudioUnitElement inElement) {
    return AUBase::Reset(inScope, inElement);
}

namespace {

// Bypass and in-place processing are properties of the global scope only; in another scope
// they are unknown properties, not a wrong scope.
bool isEffectProperty(AudioUnitPropertyID inID, AudioUnitScope inScope) noexcept {
    return inScope == kAudioUnitScope_Global && (inID == kAudioUnitProperty_BypassEffect ||
                                                 inID == kAudioUnitProperty_InPlaceProcessing);
}

} // namespace

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                       AudioUnitElement inElement, UInt32& outDataSize,
                                       bool& outWritable) {
    if (isEffectProperty(inID, inScope)) {
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    }
    return AUBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, void* outData) {
    if (isEffectProperty(inID, inScope)) {
        // Widened to a UInt32 to match the size that GetPropertyInfo reports.
        const UInt32 value =
            inID == kAudioUnitProperty_BypassEffect ? IsBypassEffect() : ProcessesInPlace();
        std::memcpy(outData, &value, sizeof value);
        return noErr;
    }
    return AUBase::GetProperty(inID, inScope, inElement, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, const void* inData,
                                   UInt32 inDataSize) {
    if (!isEffectProperty(inID, inScope)) {
        return AUBase::SetProperty(inID, inScope, inElement, inData, inDataSize);
    }
    // Bypass takes a longer value by its first word, as hosts pass one.
    if (inDataSize < sizeof(UInt32) ||
        (inID == kAudioUnitProperty_InPlaceProcessing && inDataSize != sizeof(UInt32))) {
        return kAudioUnitErr_InvalidPropertyValue;
    }
    UInt32 value = 0;
    std::memcpy(&value, inData, sizeof value);
    // Any nonzero value counts as on, so 2 works like 1.
    const bool on = value != 0;
    if (inID == kAudioUnitProperty_InPlaceProcessing) {
        SetProcessesInPlace(on);
        return noErr;
    }
    // Setting bypass to the state it already has does nothing, so it does not ask for a reset
    // either.
    if (on != IsBypassEffect()) {
        // Processing resumes from a cleared state, not from what was left before bypass.
        // Hosts switch bypass while rendering, so the render thread clears it: the request is
        // published before bypass goes off, and a render that sees bypass off sees it.
        if (!on && IsInitialized()) {
            resetPending_.store(true, std::memory_order_relaxed);
        }
        SetBypassEffect(on);
    }
    return noErr;
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& ioActionFlags,
                              const AudioTimeStamp& inTimeStamp, UInt32 inNumberFrames) {
    if (!HasInput(0)) {
        return kAudioUnitErr_NoConnection;
    }
    AUInputElement& input = Input(0);
    AUOutputElement& output = Output(0);
    // The input is pulled even when bypassed, since the pass-through needs its samples. A failed
    // pull ends the render before the output is touched.
    const OSStatus pulled = input.PullInput(ioActionFlags, inTimeStamp, 0, inNumberFrames);
    if (pulled != noErr) {
        return pulled;
    }
    // Read once and kept, so the reset and the processing below follow the same choice even if the
    // host switches bypass during this render.
    const bool bypassed = ShouldBypassEffect();
    // The exchange clears the request as it reads it, so one request leads to one reset. While
    // bypassed, the test stops before the exchange and the request stays pending.
    if (!bypassed && resetPending_.exchange(false, std::memory_order_relaxed)) {
        const OSStatus reset = Reset(kAudioUnitScope_Global, 0);
        if (reset != noErr) {
            return reset;
        }
    }
    const bool inPlace = ProcessesInPlace();
    // The output takes over the input's pointers, so processing overwrites the input samples. This
    // has to follow the pull, which may have repointed the input buffers.
    if (inPlace) {
        output.SetBufferList(input.GetBufferList());
    }
    OSStatus status = noErr;
    if (bypassed) {
        // In place, the output already points at the input samples, so there is nothing to copy.
        if (!inPlace) {
            input.CopyBufferContentsTo(output.GetBufferList());
        }
    } else if (GetParamEventList().empty()) {
        status = ProcessBufferLists(ioActionFlags, input.GetBufferList(), output.GetBufferList(),
                                    inNumberFrames);
    } else {
        // The address of the flags travels as user data and is cast back in ProcessScheduledSlice,
        // so that slices update the flags of this render.
        status = ProcessForScheduledParams(GetParamEventList(), inNumberFrames, &ioActionFlags);
    }
    // Output still flagged as silence is made silent, unless it is the input itself.
    if ((ioActionFlags & kAudioUnitRenderAction_OutputIsSilence) != 0 && !inPlace) {
        AUBufferList::ZeroBuffer(output.GetBufferList());
    }
    return status;
}

// Processes one slice by temporarily narrowing the input and output lists to it, then widening
// them again. The lists are the elements' own, not copies.
OSStatus AUEffectBase::ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer,
                                             UInt32 inSliceFramesToProcess,
                                             UInt32 inTotalBufferFrames) {
    auto& ioActionFlags = *static_cast<AudioUnitRenderActionFlags*>(inUserData);
    AudioBufferList& inBuffers = Input(0).GetBufferList();
    AudioBufferList& outBuffers = Output(0).GetBufferList();
    const UInt32 inBytesPerFrame = Input(0).GetStreamFormat().mBytesPerFrame;
    const UInt32 outBytesPerFrame = Output(0).GetStreamFormat().mBytesPerFrame;
    // Moves each buffer to the slice or back. With a start of 128, a slice of 64, a total of 512
    // and 4 bytes per frame, the pointer advances 512 bytes and the size becomes 256; the way back
    // subtracts 512 and sets 2048.
    const auto narrow = [=](AudioBufferList& list, UInt32 bytesPerFrame, bool toPiece) {
        for (UInt32 i = 0; i < list.mNumberBuffers; ++i) {
            AudioBuffer& buffer = list.mBuffers[i];
            auto* data = static_cast<std::byte*>(buffer.mData);
            const std::size_t offset = std::size_t{inStartFrameInBuffer} * bytesPerFrame;
            buffer.mData = toPiece ? data + offset : data - offset;
            buffer.mDataByteSize =
                (toPiece ? inSliceFramesToProcess : inTotalBufferFrames) * bytesPerFrame;
        }
    };
    narrow(inBuffers, inBytesPerFrame, true);
    narrow(outBuffers, outBytesPerFrame, true);
    const OSStatus status =
        ProcessBufferLists(ioActionFlags, inBuffers, outBuffers, inSliceFramesToProcess);
    // Undone before the status is returned, so on failure too. Otherwise the next slice would add
    // its offset to an already shifted pointer.
    narrow(inBuffers, inBytesPerFrame, false);
    narrow(outBuffers, outBytesPerFrame, false);
    return status;
}

} // namespace ausdk
