#include "au/QuavelleAUv2.h"

#include "dsp/EngineParameters.h"
#include "params/ParamInfo.h"
#include "resources/QuavelleComponentInfo.h"

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstring>
#include <iterator>

namespace Quavelle {

static_assert(ParamUnit::kGeneric == kAudioUnitParameterUnit_Generic &&
                  ParamUnit::kBoolean == kAudioUnitParameterUnit_Boolean &&
                  ParamUnit::kHertz == kAudioUnitParameterUnit_Hertz,
              "the table's unit codes are the Audio Unit API's");

QuavelleAUv2::QuavelleAUv2(AudioComponentInstance instance) : AUEffectBase(instance, true) {
    Globals()->UseIndexedParameters(kParamCount);
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id)
        SetParameter(id, kParamInfos[id].defaultValue);
}

QuavelleAUv2::~QuavelleAUv2() = default;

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
    scratchBuffer_.resize(GetMaxFramesPerSlice());
    return noErr;
}

void QuavelleAUv2::Cleanup() {
    dsp_.clearState();
    AUEffectBase::Cleanup();
}

OSStatus QuavelleAUv2::Reset(AudioUnitScope scope, AudioUnitElement element) {
    dsp_.clearState();
    return AUEffectBase::Reset(scope, element);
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
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier.get());
    if (bundle == nullptr)
        return kAudioUnitErr_InvalidProperty;
    CFURLRef bundleURL = CFBundleCopyBundleURL(bundle);
    if (bundleURL == nullptr)
        return kAudioUnitErr_InvalidProperty;

    auto* info = static_cast<AudioUnitCocoaViewInfo*>(outData);
    info->mCocoaAUViewBundleLocation = bundleURL;
    info->mCocoaAUViewClass[0] =
        CFStringCreateCopy(kCFAllocatorDefault, CFSTR("QuavelleCocoaViewFactory"));
    return noErr;
}

OSStatus QuavelleAUv2::ProcessBufferLists(AudioUnitRenderActionFlags& /*ioActionFlags*/,
                                          const AudioBufferList& inBuffer,
                                          AudioBufferList& outBuffer, UInt32 frames) {
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id) {
        storeEngineParameter(dsp_, id, GetParameter(id));
        dsp_.updateParameters();
    }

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
        if (frames > scratchBuffer_.size())
            return kAudioUnitErr_TooManyFramesToProcess;
        dsp_.process(static_cast<const float*>(inBuffer.mBuffers[0].mData),
                     static_cast<float*>(outBuffer.mBuffers[0].mData), scratchBuffer_.data(),
                     int(frames));
    }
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
    outInfo.flags |=
        kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
    CFStringGetCString(outInfo.cfNameString, outInfo.name, sizeof(outInfo.name),
                       kCFStringEncodingUTF8);
    outInfo.unit = AudioUnitParameterUnit(row.unit);
    outInfo.minValue = row.min;
    outInfo.maxValue = row.max;
    outInfo.defaultValue = row.defaultValue;
    return noErr;
}

UInt32 QuavelleAUv2::SupportedNumChannels(const AUChannelInfo** outInfo) {
    static constexpr AUChannelInfo channelConfigs[] = {{1, 1}, {2, 2}};
    if (outInfo != nullptr)
        *outInfo = channelConfigs;
    return UInt32(std::size(channelConfigs));
}

} // namespace Quavelle
