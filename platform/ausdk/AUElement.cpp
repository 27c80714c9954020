/*
 * Stores an element's parameter values and its name. Parameter IDs are plain indexes into a table
 * of atomics that UseIndexedParameters has to create first, so values can be set on one thread and
 * read on another. Scheduled events write to the same table as SetParameter.
 */
#include <ausdk/AUElement.h>
#include <ausdk/AUException.h>

namespace ausdk {

AUElement::AUElement(AUBase& audioUnit) noexcept : audioUnit_(audioUnit) {}

AUElement::~AUElement() = default;

void AUElement::UseIndexedParameters(UInt32 numberOfParameters) {
    // The new table is filled before it replaces the old one. Earlier values are dropped and every
    // parameter starts at 0.
    auto parameters = std::make_unique<ParameterValue[]>(numberOfParameters);
    for (UInt32 i = 0; i < numberOfParameters; ++i) {
        parameters[i].store(0.0f, std::memory_order_relaxed);
    }
    parameters_ = std::move(parameters);
    parameterCount_ = numberOfParameters;
}

void AUElement::GetParameterList(AudioUnitParameterID* outList) const noexcept {
    for (UInt32 i = 0; i < parameterCount_; ++i) {
        outList[i] = i;
    }
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID paramID) const {
    ThrowQuietIf(!HasParameterID(paramID), kAudioUnitErr_InvalidParameter);
    return parameters_[paramID].load(std::memory_order_acquire);
}

void AUElement::SetParameter(AudioUnitParameterID paramID, AudioUnitParameterValue value) {
    ThrowQuietIf(!HasParameterID(paramID), kAudioUnitErr_InvalidParameter);
    parameters_[paramID].store(value, std::memory_order_release);
}

void AUElement::SetScheduledEvent(AudioUnitParameterID paramID,
                                  const AudioUnitParameterEvent& event, UInt32 sliceOffsetInBuffer,
                                  UInt32 /*sliceDurationFrames*/) {
    // Unknown IDs are ignored here, where SetParameter would throw.
    if (!HasParameterID(paramID)) {
        return;
    }
    if (event.eventType == kParameterEvent_Immediate) {
        parameters_[paramID].store(event.eventValues.immediate.value, std::memory_order_release);
        return;
    }
    const auto& ramp = event.eventValues.ramp;
    // A ramp is reduced to its value at the start of the slice. From 0 to 1 over 100 frames with
    // startBufferOffset -50, a slice at 25 has 75 frames elapsed and gets 0.75. A zero duration
    // gives the end value.
    const SInt64 elapsed = static_cast<SInt64>(sliceOffsetInBuffer) - ramp.startBufferOffset;
    double fraction = 1.0;
    if (ramp.durationInFrames > 0 && elapsed < static_cast<SInt64>(ramp.durationInFrames)) {
        fraction = elapsed <= 0 ? 0.0 : static_cast<double>(elapsed) / ramp.durationInFrames;
    }
    const double value =
        ramp.startValue + (static_cast<double>(ramp.endValue) - ramp.startValue) * fraction;
    parameters_[paramID].store(static_cast<AudioUnitParameterValue>(value),
                               std::memory_order_release);
}

void AUElement::SetName(CFStringRef name) noexcept {
    elementName_ = CFRef<CFStringRef>(name, kCFRetain);
}

} // namespace ausdk
