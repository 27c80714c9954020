/*
 * Carries host requests to the chorus engine and its sound back to the host. Initialize must
 * succeed before rendering, as it checks the format and sizes the buffers that render calls then
 * use without allocating. A render first tries the cache; failing that, the SDK base cuts the
 * slice at scheduled events, ramp values are written as ordinary parameters for each piece, and
 * the engine takes up all parameters just before processing it. Host changes, presets and
 * automation thus reach the engine by one path. Engine state and cached output are cleared
 * together.
 */
#include "au/QuavelleAUv2.h"

#include "dsp/ChorusTail.h"
#include "dsp/EngineParameters.h"
#include "params/FactoryPresets.h"
#include "params/ParamInfo.h"
#include "resources/QuavelleComponentInfo.h"

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Quavelle {

// GetParameterInfo casts a row's unit code straight to AudioUnitParameterUnit, which is right only
// while these values agree.
static_assert(ParamUnit::kGeneric == kAudioUnitParameterUnit_Generic &&
                  ParamUnit::kBoolean == kAudioUnitParameterUnit_Boolean &&
                  ParamUnit::kHertz == kAudioUnitParameterUnit_Hertz,
              "the table's unit codes are the Audio Unit API's");

namespace {

// The factory presets as the host sees them, numbered in the table's order. Their names live as
// long as the process, as the array handed to hosts points at these records.
const std::array<AUPreset, kFactoryPresetCount>& factoryPresets() {
    // The static is built once, on the first call, even if threads race for it. Its records keep
    // their addresses, which GetPresets relies on.
    static const std::array<AUPreset, kFactoryPresetCount> presets = [] {
        std::array<AUPreset, kFactoryPresetCount> records{};
        for (std::size_t i = 0; i < kFactoryPresetCount; ++i) {
            records[i].presetNumber = static_cast<SInt32>(i);
            records[i].presetName = CFStringCreateWithCString(
                kCFAllocatorDefault, kFactoryPresets[i].label, kCFStringEncodingUTF8);
        }
        return records;
    }();
    return presets;
}

// The test is exact: a tail of 1e-20 still counts as sound, negative zero counts as silence, and a
// list without buffers is silent.
bool isSilent(const AudioBufferList& list, UInt32 frames) noexcept {
    for (UInt32 b = 0; b < list.mNumberBuffers; ++b) {
        const auto* samples = static_cast<const float*>(list.mBuffers[b].mData);
        if (std::any_of(samples, samples + frames, [](float x) { return x != 0.0f; }))
            return false;
    }
    return true;
}

// A ramp's start is signed (it may have begun in an earlier slice), an immediate's offset not.
SInt64 eventStart(const AudioUnitParameterEvent& event) noexcept {
    if (event.eventType == kParameterEvent_Ramped)
        return event.eventValues.ramp.startBufferOffset;
    return event.eventValues.immediate.bufferOffset;
}

} // namespace

// The true asks the SDK base for in-place processing. Indexed storage has to be set up before the
// first SetParameter, and it fits because the IDs run from 0 to kParamCount - 1 without gaps.
QuavelleAUv2::QuavelleAUv2(AudioComponentInstance instance) : AUEffectBase(instance, true) {
    Globals()->UseIndexedParameters(kParamCount);
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id)
        SetParameter(id, kParamInfos[id].defaultValue);
}

QuavelleAUv2::~QuavelleAUv2() = default;

// The base goes first, and its failure or a refused format ends the call before the engine or the
// buffers are touched.
OSStatus QuavelleAUv2::Initialize() {
    const OSStatus status = AUEffectBase::Initialize();
    if (status != noErr)
        return status;

    const AudioStreamBasicDescription format = Output(0).GetStreamFormat();
    if (format.mBytesPerFrame == 0 ||
        (format.mChannelsPerFrame != 1 && format.mChannelsPerFrame != 2))
        return kAudioUnitErr_FormatNotSupported;
    // Written so that a NaN rate is refused too.
    if (!(format.mSampleRate >= kMinimumSampleRate && format.mSampleRate < kMaximumSampleRate))
        return kAudioUnitErr_FormatNotSupported;

    dsp_.setSampleRate(format.mSampleRate);
    dsp_.clearState();
    // Sized for the largest slice so that rendering need not allocate; ProcessBufferLists refuses
    // a longer slice in mono.
    scratchBuffer_.resize(GetMaxFramesPerSlice());
    renderCache_.allocate(format.mChannelsPerFrame, GetMaxFramesPerSlice());
    return noErr;
}

void QuavelleAUv2::Cleanup() {
    dsp_.clearState();
    renderCache_.clear();
    AUEffectBase::Cleanup();
}

// Clearing both means that neither delayed sound nor a kept slice from before the reset is heard
// after it.
OSStatus QuavelleAUv2::Reset(AudioUnitScope scope, AudioUnitElement element) {
    dsp_.clearState();
    renderCache_.clear();
    return AUEffectBase::Reset(scope, element);
}

Float64 QuavelleAUv2::GetTailTime() {
    return kTailSeconds;
}

// A null outData asks only whether presets are supported, hence the plain success. Otherwise the
// caller receives a new array and owns it.
OSStatus QuavelleAUv2::GetPresets(CFArrayRef* outData) const {
    if (outData == nullptr)
        return noErr;
    const std::array<AUPreset, kFactoryPresetCount>& presets = factoryPresets();
    std::array<const void*, kFactoryPresetCount> records{};
    for (std::size_t i = 0; i < kFactoryPresetCount; ++i)
        records[i] = &presets[i];
    // No callbacks: the array points at the unit's records and owns nothing.
    *outData =
        CFArrayCreate(kCFAllocatorDefault, records.data(), CFIndex{kFactoryPresetCount}, nullptr);
    return noErr;
}

// The number is checked before anything changes, so a refused one leaves the parameters and the
// current preset as they were. The engine picks up the new values at the next ProcessBufferLists.
OSStatus QuavelleAUv2::NewFactoryPresetSet(const AUPreset& inNewFactoryPreset) {
    const SInt32 number = inNewFactoryPreset.presetNumber;
    if (number < 0 || static_cast<std::size_t>(number) >= kFactoryPresetCount)
        return kAudioUnitErr_InvalidPropertyValue;
    const FactoryPreset& preset = kFactoryPresets[static_cast<std::size_t>(number)];
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id)
        SetParameter(id, preset.values[id]);
    // Passes on the static record, not the host's struct, so the current preset carries the
    // table's name whatever name came in.
    SetAFactoryPresetAsCurrent(factoryPresets()[static_cast<std::size_t>(number)]);
    return noErr;
}

OSStatus QuavelleAUv2::RenderBus(AudioUnitRenderActionFlags& ioActionFlags,
                                 const AudioTimeStamp& timeStamp, UInt32 /*bus*/, UInt32 frames) {
    // False means this sample time has been rendered already. If the cache holds no slice of the
    // same length, control falls through to a full render.
    if (!NeedsToRender(timeStamp)) {
        bool silent = false;
        if (renderCache_.restore(Output(0).GetBufferList(), frames, silent)) {
            if (silent)
                ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
            else
                ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
            return noErr;
        }
    }
    const OSStatus status = Render(ioActionFlags, timeStamp, frames);
    // The slice is kept only once all its pieces are done. A failed render empties the cache, so
    // no older output can be replayed for it.
    if (status == noErr)
        renderCache_.save(Output(0).GetBufferList(), frames,
                          (ioActionFlags & kAudioUnitRenderAction_OutputIsSilence) != 0);
    else
        renderCache_.clear();
    return status;
}

OSStatus QuavelleAUv2::ProcessScheduledSlice(void* userData, UInt32 startFrame, UInt32 frames,
                                             UInt32 totalFrames) {
    // Must precede the base call, which leads to ProcessBufferLists, where the parameters are
    // read. Each ramp is sampled once per piece, at its first frame.
    applyRamps(startFrame);
    return AUEffectBase::ProcessScheduledSlice(userData, startFrame, frames, totalFrames);
}

// The SDK cuts the slice at every event start and ramp end and applies the immediate events;
// Apple's base element leaves ramps to the unit. A parameter takes the value of its latest
// event begun by `frame` (the later in the sorted list on a tie): a ramp's value there, or
// nothing to do for an immediate event, which the SDK has applied.
void QuavelleAUv2::applyRamps(UInt32 frame) noexcept {
    std::array<const AudioUnitParameterEvent*, kParamCount> latest{};
    for (const AudioUnitParameterEvent& event : GetParamEventList()) {
        // The ID bound also protects the index into latest. Events that start after this frame are
        // left for a later piece.
        if (event.scope != kAudioUnitScope_Global || event.element != 0 ||
            event.parameter >= kParamCount || eventStart(event) > SInt64{frame})
            continue;
        const AudioUnitParameterEvent*& current = latest[event.parameter];
        // With a ramp from frame 0 and an immediate event at 128, the piece at 0 takes the ramp;
        // at 128 the immediate event wins and the ramp no longer counts.
        if (current == nullptr || eventStart(event) >= eventStart(*current))
            current = &event;
    }
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id) {
        const AudioUnitParameterEvent* event = latest[id];
        if (event == nullptr || event->eventType != kParameterEvent_Ramped)
            continue;
        const auto& ramp = event->eventValues.ramp;
        const SInt64 elapsed = SInt64{frame} - ramp.startBufferOffset;
        // A ramp from 0.2 to 0.6 over 256 frames, starting at offset -64, has run 128 frames at
        // frame 64: fraction 0.5, value 0.4. A zero duration jumps to the end value instead of
        // dividing by zero, and a finished ramp holds its end value.
        const double fraction =
            ramp.durationInFrames == 0 || elapsed >= SInt64{ramp.durationInFrames}
                ? 1.0
                : static_cast<double>(elapsed) / ramp.durationInFrames;
        const double value =
            ramp.startValue + (static_cast<double>(ramp.endValue) - ramp.startValue) * fraction;
        // A ramp with a NaN or infinite end point leaves the parameter at its previous value.
        if (std::isfinite(value))
            SetParameter(id, static_cast<AudioUnitParameterValue>(value));
    }
}

OSStatus QuavelleAUv2::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                       AudioUnitElement element, UInt32& outDataSize,
                                       bool& outWritable) {
    if (id == kAudioUnitProperty_CocoaUI) {
        outDataSize = sizeof(AudioUnitCocoaViewInfo);
        outWritable = false;
        return noErr;
    }
    return AUEffectBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus QuavelleAUv2::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                   AudioUnitElement element, void* outData) {
    if (id != kAudioUnitProperty_CocoaUI)
        return AUEffectBase::GetProperty(id, scope, element, outData);

    const CFRef<CFStringRef> identifier(
        CFStringCreateWithCString(kCFAllocatorDefault, kBundleIdentifier, kCFStringEncodingUTF8),
        kCFAdopt);
    // The Get call only lends the bundle, so nothing here releases it; the Copy call below returns
    // a reference that passes to the host with the struct.
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier.get());
    if (bundle == nullptr)
        return kAudioUnitErr_InvalidProperty;
    CFURLRef bundleURL = CFBundleCopyBundleURL(bundle);
    if (bundleURL == nullptr)
        return kAudioUnitErr_InvalidProperty;

    // Written only after both lookups succeed, so a failure leaves the host's struct untouched.
    auto* info = static_cast<AudioUnitCocoaViewInfo*>(outData);
    info->mCocoaAUViewBundleLocation = bundleURL;
    info->mCocoaAUViewClass[0] =
        CFStringCreateCopy(kCFAllocatorDefault, CFSTR("QuavelleCocoaViewFactory"));
    return noErr;
}

void QuavelleAUv2::SetBypassEffect(bool inFlag) noexcept {
    // Raised before the base changes the state, and only on a change from on to off, so a repeated
    // off does not restart the fade.
    if (!inFlag && IsBypassEffect())
        fadeIn_.store(true, std::memory_order_release);
    AUEffectBase::SetBypassEffect(inFlag);
}

bool QuavelleAUv2::ShouldBypassEffect() noexcept {
    // While this is false under bypass, slices still go through ProcessBufferLists, which lets the
    // engine finish its crossfade.
    return IsBypassEffect() && dsp_.passingInput();
}

OSStatus QuavelleAUv2::ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags,
                                          const AudioBufferList& inBuffer,
                                          AudioBufferList& outBuffer, UInt32 frames) {
    // Read before processing, while the bit still describes the input. The output is scanned only
    // if it was set, which spares other slices the cost.
    const bool inputSilent = (ioActionFlags & kAudioUnitRenderAction_OutputIsSilence) != 0;
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id) {
        storeEngineParameter(dsp_, id, GetParameter(id));
        dsp_.updateParameters();
    }
    dsp_.bypassed = IsBypassEffect();
    // With bypass on, the exchange is not reached and a pending request survives; with it off, the
    // request is taken once.
    if (!dsp_.bypassed && fadeIn_.exchange(false, std::memory_order_acquire))
        dsp_.fadeIn();

    // Copying first lets the engine work within the output buffers in either case. The pointer
    // checks also keep memcpy from being given overlapping ranges when the buffers are shared.
    if (outBuffer.mNumberBuffers >= 2) {
        const auto* inL = static_cast<const float*>(inBuffer.mBuffers[0].mData);
        const auto* inR = static_cast<const float*>(inBuffer.mBuffers[1].mData);
        auto* outL = static_cast<float*>(outBuffer.mBuffers[0].mData);
        auto* outR = static_cast<float*>(outBuffer.mBuffers[1].mData);
        // In place is the normal case; only a host that keeps separate buffers pays the copy.
        if (inL != outL)
            std::memcpy(outL, inL, frames * sizeof(float));
        if (inR != outR)
            std::memcpy(outR, inR, frames * sizeof(float));
        dsp_.processStereo(outL, outR, outL, outR, int(frames));
    } else if (outBuffer.mNumberBuffers == 1) {
        // The engine writes a right channel of this many frames into the scratch buffer, so a
        // longer slice would overrun it. The stereo branch does not use it.
        if (frames > scratchBuffer_.size())
            return kAudioUnitErr_TooManyFramesToProcess;
        dsp_.process(static_cast<const float*>(inBuffer.mBuffers[0].mData),
                     static_cast<float*>(outBuffer.mBuffers[0].mData), scratchBuffer_.data(),
                     int(frames));
    }
    // A host flags its input as silence; the chorus's tail may still be sounding in the output.
    if (inputSilent && !isSilent(outBuffer, frames))
        ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

OSStatus QuavelleAUv2::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                        AudioUnitParameterInfo& outInfo) {
    if (scope != kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidScope;
    if (id >= kParamCount)
        return kAudioUnitErr_InvalidParameter;

    const ParamInfo& row = kParamInfos[id];
    outInfo.flags = kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable |
                    kAudioUnitParameterFlag_IsHighResolution;
    // The host releases the name, so every call hands out a fresh string.
    outInfo.cfNameString =
        CFStringCreateWithCString(kCFAllocatorDefault, row.name, kCFStringEncodingUTF8);
    // Without the release flag the host would not know that it owns the string, and each query
    // would leak one.
    outInfo.flags |=
        kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
    // Fills the fixed array in the same struct for hosts that do not read the CFString; the size
    // bounds the copy.
    CFStringGetCString(outInfo.cfNameString, outInfo.name, sizeof(outInfo.name),
                       kCFStringEncodingUTF8);
    outInfo.unit = AudioUnitParameterUnit(row.unit);
    outInfo.minValue = row.min;
    outInfo.maxValue = row.max;
    outInfo.defaultValue = row.defaultValue;
    return noErr;
}

UInt32 QuavelleAUv2::SupportedNumChannels(const AUChannelInfo** outInfo) {
    // Static, so the pointer stays valid after the return. Each pair is inputs and outputs,
    // matching the one or two channels Initialize accepts; a null outInfo still gets the count, 2.
    static constexpr AUChannelInfo channelConfigs[] = {{1, 1}, {2, 2}};
    if (outInfo != nullptr)
        *outInfo = channelConfigs;
    return UInt32(std::size(channelConfigs));
}

} // namespace Quavelle
