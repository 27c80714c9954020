/*
 * Holds a unit's parameters, element names, stream formats and buffers, with each scope owning a
 * list of elements. Parameter values sit in an array of atomics indexed directly by parameter ID,
 * which UseIndexedParameters must size before a value can be set. AUIOElement adds a stream format
 * from which its buffers are allocated, so the format has to be settled before AllocateBuffer.
 */
#include <AudioUnitSDK/AUBase.h>
#include <AudioUnitSDK/AUScopeElement.h>
#include <AudioUnitSDK/AUUtility.h>

#include <algorithm>
#include <cstring>

namespace ausdk {

AUElement::AUElement(AUBase& audioUnit) noexcept : audioUnit_(audioUnit) {}

AUElement::~AUElement() = default;

// Earlier values are lost: the new array starts at 0 and replaces the old one outright. Only the
// values are atomic, not the array itself, so this must not run while another thread uses the
// parameters.
void AUElement::UseIndexedParameters(UInt32 numberOfParameters) {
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
    // Unlike SetParameter, this ignores an unknown ID instead of throwing.
    if (!HasParameterID(paramID)) {
        return;
    }
    if (event.eventType == kParameterEvent_Immediate) {
        parameters_[paramID].store(event.eventValues.immediate.value, std::memory_order_release);
        return;
    }
    const auto& ramp = event.eventValues.ramp;
    // The ramp is evaluated once, at the start of the slice. From 0 to 1 over 100 frames with
    // startBufferOffset -50, a slice at offset 0 has 50 frames elapsed and stores 0.5. The
    // arithmetic is signed because a ramp can have begun in an earlier buffer.
    const SInt64 elapsed = static_cast<SInt64>(sliceOffsetInBuffer) - ramp.startBufferOffset;
    double fraction = 1.0;
    // A slice at or before the ramp's start takes startValue. One past its end, or a ramp of zero
    // length, takes endValue, which also avoids dividing by zero.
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

AUIOElement::AUIOElement(AUBase& audioUnit) : AUElement(audioUnit) {
    FillOutASBDForLPCM(streamFormat_, AUBase::kAUDefaultSampleRate, 2, 32, 32, true, false, true);
}

OSStatus AUIOElement::SetStreamFormat(const AudioStreamBasicDescription& format) {
    streamFormat_ = format;
    streamFormat_.mReserved = 0;
    return noErr;
}

void AUIOElement::AllocateBuffer(UInt32 maxFrames) {
    buffers_.Allocate(streamFormat_, maxFrames);
}

// Copies only the AudioBuffer descriptors, so the list afterwards points into this element's own
// memory.
void AUIOElement::CopyBufferListTo(AudioBufferList& list) const noexcept {
    const AudioBufferList& own = buffers_.GetBufferList();
    const UInt32 count = std::min(own.mNumberBuffers, list.mNumberBuffers);
    for (UInt32 i = 0; i < count; ++i) {
        list.mBuffers[i] = own.mBuffers[i];
    }
}

void AUIOElement::CopyBufferContentsTo(AudioBufferList& list) const noexcept {
    const AudioBufferList& own = buffers_.GetBufferList();
    const UInt32 count = std::min(own.mNumberBuffers, list.mNumberBuffers);
    for (UInt32 i = 0; i < count; ++i) {
        const AudioBuffer& from = own.mBuffers[i];
        AudioBuffer& to = list.mBuffers[i];
        const UInt32 bytes = std::min(from.mDataByteSize, to.mDataByteSize);
        // Nothing needs copying when both sides already share the memory, as after
        // CopyBufferListTo.
        if (bytes > 0 && from.mData != to.mData) {
            std::memmove(to.mData, from.mData, bytes);
        }
        // The size shrinks to what was copied: 512 bytes into a 1024-byte buffer leave it at 512.
        to.mDataByteSize = bytes;
    }
}

void AUScope::AddElement(std::unique_ptr<AUElement> element) {
    elements_.push_back(std::move(element));
}

AUIOElement& AUScope::GetIOElement(UInt32 index) const {
    // A null from GetElement stays null through the cast, so a missing element and one that is not
    // an AUIOElement give the same error.
    auto* element = dynamic_cast<AUIOElement*>(GetElement(index));
    ThrowQuietIf(element == nullptr, kAudioUnitErr_InvalidElement);
    return *element;
}

bool AUScope::HasElementWithName() const noexcept {
    for (const auto& element : elements_) {
        if (element->HasName()) {
            return true;
        }
    }
    return false;
}

} // namespace ausdk
