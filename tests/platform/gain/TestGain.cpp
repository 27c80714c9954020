/*
 * Scales and shifts audio samples by two parameters and counts how often the unit is reset. One
 * table supplies both the defaults stored at construction and the descriptions given to the host.
 * Rendering reads the stored values back, while the property methods answer for the reset count
 * and pass other requests to the base class.
 */
#include "TestGain.h"

#include <AudioUnitSDK/AUPlugInDispatch.h>

#include <algorithm>
#include <cstring>

namespace {

struct ParameterRow {
    const char* name;
    AudioUnitParameterUnit unit;
    float min;
    float max;
    float defaultValue;
    AudioUnitParameterOptions extraFlags;
};

// Indexed by parameter ID, so rows must keep the enum's order. An ID added without a row still
// compiles, leaving a zeroed row whose name is null.
constexpr ParameterRow kRows[TestGain::kParameterCount] = {
    {"Gain", kAudioUnitParameterUnit_LinearGain, 0.0f, 4.0f, 1.0f, 0},
    {"Offset", kAudioUnitParameterUnit_Generic, -1.0f, 1.0f, 0.0f, 0},
    {"Meter", kAudioUnitParameterUnit_Generic, 0.0f, 1.0f, 0.0f,
     kAudioUnitParameterFlag_MeterReadOnly},
};

} // namespace

TestGain::TestGain(AudioComponentInstance instance) : AUEffectBase(instance) {
    // Makes the slots for IDs 0 to 2 that the loop below fills, so it has to come first.
    Globals()->UseIndexedParameters(kParameterCount);
    for (AudioUnitParameterID id = 0; id < kParameterCount; ++id) {
        SetParameter(id, kRows[id].defaultValue);
    }
}

OSStatus TestGain::Reset(AudioUnitScope scope, AudioUnitElement element) {
    // Counts before delegating, so a call is included whatever its scope and even if the base
    // class returns an error.
    ++resetCount_;
    return AUEffectBase::Reset(scope, element);
}

OSStatus TestGain::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                   AudioUnitElement element, UInt32& outDataSize,
                                   bool& outWritable) {
    if (id == kResetCountProperty && scope == kAudioUnitScope_Global) {
        // Must match the number of bytes GetProperty copies out.
        outDataSize = sizeof(UInt32);
        outWritable = false;
        return noErr;
    }
    return AUEffectBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus TestGain::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                               AudioUnitElement element, void* outData) {
    if (id == kResetCountProperty && scope == kAudioUnitScope_Global) {
        std::memcpy(outData, &resetCount_, sizeof resetCount_);
        return noErr;
    }
    return AUEffectBase::GetProperty(id, scope, element, outData);
}

OSStatus TestGain::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& inBuffer,
                                      AudioBufferList& outBuffer, UInt32 frames) {
    // Both values are read once, ahead of the loops, so a parameter change during the slice takes
    // effect in the next one. With gain 2 and offset 0.5, a sample of 0.25 becomes 1.0.
    const float gain = GetParameter(kGain);
    const float offset = GetParameter(kOffset);
    const UInt32 buffers = std::min(inBuffer.mNumberBuffers, outBuffer.mNumberBuffers);
    for (UInt32 b = 0; b < buffers; ++b) {
        const auto* in = static_cast<const float*>(inBuffer.mBuffers[b].mData);
        auto* out = static_cast<float*>(outBuffer.mBuffers[b].mData);
        for (UInt32 i = 0; i < frames; ++i) {
            out[i] = in[i] * gain + offset;
        }
    }
    return noErr;
}

OSStatus TestGain::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                    AudioUnitParameterInfo& outInfo) {
    if (scope != kAudioUnitScope_Global) {
        return kAudioUnitErr_InvalidScope;
    }
    if (id >= kParameterCount) {
        return kAudioUnitErr_InvalidParameter;
    }
    const ParameterRow& row = kRows[id];
    // Assigned before the name is filled in, because FillInParameterName adds its own name flags
    // to this field.
    outInfo.flags =
        kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable | row.extraFlags;
    // The record takes over the new reference; the host releases it.
    FillInParameterName(
        outInfo, CFStringCreateWithCString(kCFAllocatorDefault, row.name, kCFStringEncodingUTF8),
        true);
    outInfo.unit = row.unit;
    outInfo.minValue = row.min;
    outInfo.maxValue = row.max;
    outInfo.defaultValue = row.defaultValue;
    return noErr;
}

UInt32 TestGain::SupportedNumChannels(const AUChannelInfo** outInfo) {
    // Pairs are input and output channels. Static storage keeps the array valid after the return,
    // and the count returned below must equal its length.
    static constexpr AUChannelInfo kConfigs[] = {{1, 1}, {2, 2}};
    if (outInfo != nullptr) {
        *outInfo = kConfigs;
    }
    return 2;
}

AUSDK_COMPONENT_ENTRY(ausdk::AUBaseFactory, TestGain)
