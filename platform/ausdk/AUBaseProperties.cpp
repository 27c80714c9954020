// AUBase: the properties it answers itself, stream formats and connections.

#include "ausdk/ClassInfo.h"

#include <AudioUnitSDK/AUBase.h>

#include <cmath>
#include <cstring>

namespace ausdk {
namespace {

constexpr UInt32 kMaxChannels = 1024;
// Exclusive limit in hertz: ValidFormat refuses a rate equal to it.
constexpr Float64 kMaxSampleRate = 3.0e6;
// A stream format may be given without its trailing mReserved field.
constexpr UInt32 kMinStreamFormatSize = offsetof(AudioStreamBasicDescription, mReserved);

// Compares field by field and leaves out mReserved, which a host may not have supplied and which
// says nothing about the format.
bool sameFormat(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b) {
    return a.mSampleRate == b.mSampleRate && a.mFormatID == b.mFormatID &&
           a.mFormatFlags == b.mFormatFlags && a.mBytesPerPacket == b.mBytesPerPacket &&
           a.mFramesPerPacket == b.mFramesPerPacket && a.mBytesPerFrame == b.mBytesPerFrame &&
           a.mChannelsPerFrame == b.mChannelsPerFrame && a.mBitsPerChannel == b.mBitsPerChannel;
}

// Like the other require helpers, this reports by throwing, so the Dispatch methods can use it as
// a plain statement. Their callers have to expect an exception as well as a returned status.
void requireGlobal(AudioUnitScope inScope) {
    ThrowQuietIf(inScope != kAudioUnitScope_Global, kAudioUnitErr_InvalidScope);
}

void requireInputOrGlobal(AudioUnitScope inScope) {
    ThrowQuietIf(inScope != kAudioUnitScope_Input && inScope != kAudioUnitScope_Global,
                 kAudioUnitErr_InvalidScope);
}

// For values of one fixed size. Both shorter and longer data are refused, unlike requireAtLeast,
// which lets a longer record through.
void requireSize(UInt32 inDataSize, UInt32 size) {
    ThrowQuietIf(inDataSize != size, kAudioUnitErr_InvalidPropertyValue);
}

void requireAtLeast(UInt32 inDataSize, UInt32 size) {
    ThrowQuietIf(inDataSize < size, kAudioUnitErr_InvalidPropertyValue);
}

// Copies bytes instead of casting the pointer, since a host's buffer need not be aligned for T. T
// must be trivially copyable, and the size has to be checked before the call.
template <class T> T readValue(const void* inData) {
    T value;
    std::memcpy(&value, inData, sizeof(T));
    return value;
}

template <class T> void writeValue(void* outData, const T& value) {
    std::memcpy(outData, &value, sizeof(T));
}

// A CF string a host hands over, or null: anything else is refused.
CFStringRef readName(const void* inData) {
    const auto name = readValue<CFStringRef>(inData);
    // The type is checked while the reference is still only borrowed. The result is not retained,
    // so a caller that keeps it has to do that.
    ThrowQuietIf(name != nullptr && CFGetTypeID(name) != CFStringGetTypeID(),
                 kAudioUnitErr_InvalidPropertyValue);
    return name;
}

} // namespace

// Scopes and sizes are checked, and refused with the statuses, the way Apple's SDK checks
// them: a property's info is refused for a scope it does not belong to, while a set is
// checked only where the SDK checks it.
OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, UInt32& outDataSize,
                                         bool& outWritable) {
    // Stays true where inElement has to name an existing element. Parameter properties clear it
    // because they carry a parameter ID in inElement: asking about parameter 7 of a global scope
    // with one element must not fail for want of element 7.
    bool validateElement = true;
    switch (inID) {
    case kAudioUnitProperty_MakeConnection:
    case kAudioUnitProperty_SetRenderCallback:
        requireInputOrGlobal(inScope);
        outDataSize = inID == kAudioUnitProperty_MakeConnection ? sizeof(AudioUnitConnection)
                                                                : sizeof(AURenderCallbackStruct);
        outWritable = true;
        break;
    case kAudioUnitProperty_StreamFormat:
    case kAudioUnitProperty_SampleRate:
        outDataSize = inID == kAudioUnitProperty_StreamFormat ? sizeof(AudioStreamBasicDescription)
                                                              : sizeof(Float64);
        // The answer changes with the unit's state: false once it is initialized, and false for an
        // input that has a connection.
        outWritable = IsStreamFormatWritable(inScope, inElement);
        break;
    case kAudioUnitProperty_ClassInfo:
        requireGlobal(inScope);
        outDataSize = sizeof(CFPropertyListRef);
        outWritable = true;
        break;
    case kAudioUnitProperty_FactoryPresets: {
        requireGlobal(inScope);
        // Null asks only whether there are presets, so an override of GetPresets has to accept it.
        // The default refuses, which hides the property.
        const OSStatus status = GetPresets(nullptr);
        if (status != noErr) {
            return status;
        }
        outDataSize = sizeof(CFArrayRef);
        outWritable = false;
        break;
    }
    case kAudioUnitProperty_PresentPreset:
        requireGlobal(inScope);
        outDataSize = sizeof(AUPreset);
        outWritable = true;
        break;
    case kAudioUnitProperty_ElementName:
        outDataSize = sizeof(CFStringRef);
        outWritable = true;
        break;
    case kAudioUnitProperty_ParameterList: {
        UInt32 count = 0;
        // The null list makes this a count query. Three parameters give a size of 12 bytes, which
        // is what DispatchGetProperty then fills.
        const OSStatus status = GetParameterList(inScope, nullptr, count);
        if (status != noErr) {
            return status;
        }
        outDataSize = count * static_cast<UInt32>(sizeof(AudioUnitParameterID));
        outWritable = false;
        validateElement = false;
        break;
    }
    case kAudioUnitProperty_ParameterInfo:
        outDataSize = sizeof(AudioUnitParameterInfo);
        outWritable = false;
        validateElement = false;
        break;
    case kAudioUnitProperty_ParameterHistoryInfo:
        outDataSize = sizeof(AudioUnitParameterHistoryInfo);
        outWritable = false;
        validateElement = false;
        break;
    case kAudioUnitProperty_ParameterValueStrings: {
        // Also a query with a null output: an override must cope with null and return an error for
        // parameters without value strings.
        const OSStatus status = GetParameterValueStrings(inScope, inElement, nullptr);
        if (status != noErr) {
            return status;
        }
        outDataSize = sizeof(CFArrayRef);
        outWritable = false;
        validateElement = false;
        break;
    }
    case kAudioUnitProperty_ElementCount:
        // A count belongs to the scope, which may have no elements at all.
        outDataSize = sizeof(UInt32);
        outWritable = false;
        validateElement = false;
        break;
    case kAudioUnitProperty_Latency:
        requireGlobal(inScope);
        outDataSize = sizeof(Float64);
        outWritable = false;
        break;
    case kAudioUnitProperty_TailTime:
        requireGlobal(inScope);
        // A unit without a tail reports the property as unknown rather than as a tail of zero.
        if (!SupportsTail()) {
            return kAudioUnitErr_InvalidProperty;
        }
        outDataSize = sizeof(Float64);
        outWritable = false;
        break;
    case kAudioUnitProperty_SupportedNumChannels: {
        requireGlobal(inScope);
        // The count sets the size, at 4 bytes for each AUChannelInfo. Zero means the unit states
        // no channel combinations, and the property is then refused.
        const UInt32 count = SupportedNumChannels(nullptr);
        if (count == 0) {
            return kAudioUnitErr_InvalidProperty;
        }
        outDataSize = count * static_cast<UInt32>(sizeof(AUChannelInfo));
        outWritable = false;
        break;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        requireGlobal(inScope);
        outDataSize = sizeof(UInt32);
        outWritable = true;
        break;
    case kAudioUnitProperty_LastRenderError:
        requireGlobal(inScope);
        outDataSize = sizeof(OSStatus);
        outWritable = false;
        break;
    case kAudioUnitProperty_HostCallbacks:
        requireGlobal(inScope);
        outDataSize = sizeof(HostCallbackInfo);
        outWritable = true;
        break;
    case kAudioUnitProperty_ContextName:
        requireGlobal(inScope);
        outDataSize = sizeof(CFStringRef);
        outWritable = true;
        break;
    case kAudioUnitProperty_LastRenderSampleTime:
        requireGlobal(inScope);
        outDataSize = sizeof(Float64);
        outWritable = false;
        break;
    default: {
        // Properties not handled above go to the subclass, which also has to judge the element,
        // since the check below is switched off for them.
        const OSStatus status = GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
        if (status != noErr) {
            return status;
        }
        validateElement = false;
        break;
    }
    }
    // An unknown scope does not reach the comparison: GetElement throws for it. Null means a known
    // scope without that element.
    if (validateElement && GetElement(inScope, inElement) == nullptr) {
        return kAudioUnitErr_InvalidElement;
    }
    return noErr;
}

// No size is passed, so outData must have room for what DispatchGetPropertyInfo reported. The
// global-scope checks are made there and are not repeated here, so the info call has to come
// first.
OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, void* outData) {
    switch (inID) {
    case kAudioUnitProperty_StreamFormat:
        // In the global scope this is output 0's format, because GetIOElement maps it there.
        writeValue(outData, GetIOElement(inScope, inElement).GetStreamFormat());
        return noErr;
    case kAudioUnitProperty_SampleRate:
        writeValue(outData, GetIOElement(inScope, inElement).GetStreamFormat().mSampleRate);
        return noErr;
    case kAudioUnitProperty_ClassInfo:
        return SaveState(static_cast<CFPropertyListRef*>(outData));
    case kAudioUnitProperty_ParameterList: {
        UInt32 count = 0;
        // The count is needed only to satisfy the call. The list was sized from an earlier query,
        // so the number of parameters must not grow between the two calls.
        return GetParameterList(inScope, static_cast<AudioUnitParameterID*>(outData), count);
    }
    case kAudioUnitProperty_ParameterInfo: {
        // The record goes to the subclass zero-filled.
        AudioUnitParameterInfo info{};
        const OSStatus status = GetParameterInfo(inScope, inElement, info);
        // The host's memory is written only on success, so a refusal leaves it untouched.
        if (status == noErr) {
            writeValue(outData, info);
        }
        return status;
    }
    case kAudioUnitProperty_ParameterHistoryInfo: {
        AudioUnitParameterHistoryInfo info{};
        const OSStatus status = GetParameterHistoryInfo(inScope, inElement, info.updatesPerSecond,
                                                        info.historyDurationInSeconds);
        if (status == noErr) {
            writeValue(outData, info);
        }
        return status;
    }
    case kAudioUnitProperty_ParameterValueStrings:
        return GetParameterValueStrings(inScope, inElement, static_cast<CFArrayRef*>(outData));
    case kAudioUnitProperty_ElementCount:
        writeValue(outData, GetScope(inScope).GetNumberOfElements());
        return noErr;
    case kAudioUnitProperty_Latency:
        writeValue(outData, GetLatency());
        return noErr;
    case kAudioUnitProperty_TailTime:
        writeValue(outData, GetTailTime());
        return noErr;
    case kAudioUnitProperty_SupportedNumChannels: {
        const AUChannelInfo* infos = nullptr;
        const UInt32 count = SupportedNumChannels(&infos);
        // The default returns 0 without setting the pointer, which ends here. An override has to
        // set it to an array that holds at least the returned number of entries.
        if (infos == nullptr) {
            return kAudioUnitErr_InvalidProperty;
        }
        std::memcpy(outData, infos, count * sizeof(AUChannelInfo));
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        writeValue(outData, maxFramesPerSlice_);
        return noErr;
    case kAudioUnitProperty_LastRenderError:
        // Reading also clears the error in one atomic step, so a second read gives noErr. DoRender
        // can then record the next failure, which it does only while none is pending.
        writeValue(outData, lastRenderError_.exchange(noErr, std::memory_order_relaxed));
        return noErr;
    case kAudioUnitProperty_FactoryPresets:
        return GetPresets(static_cast<CFArrayRef*>(outData));
    // Copying the CFRef takes a second reference, and release hands that one over while
    // currentPresetName_ keeps its own. Handing out the member's own reference would leave the
    // unit with a name the host may free.
    case kAudioUnitProperty_PresentPreset: {
        // The host owns and releases the name it is given.
        const AUPreset preset{currentPresetNumber_,
                              CFRef<CFStringRef>(currentPresetName_).release()};
        writeValue(outData, preset);
        return noErr;
    }
    case kAudioUnitProperty_ElementName: {
        // GetName only lends the name, so a reference is taken first for the host to own.
        CFRef<CFStringRef> name(GetElement(inScope, inElement)->GetName(), kCFRetain);
        if (!name) {
            return kAudioUnitErr_PropertyNotInUse;
        }
        // The host owns and releases the name it is given.
        writeValue(outData, name.release());
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
        writeValue(outData, hostCallbackInfo_);
        return noErr;
    case kAudioUnitProperty_ContextName: {
        // The copy holds a reference of its own, so giving it to the host leaves contextName_
        // intact.
        CFRef<CFStringRef> name(contextName_);
        if (!name) {
            return kAudioUnitErr_PropertyNotInUse;
        }
        writeValue(outData, name.release());
        return noErr;
    }
    case kAudioUnitProperty_LastRenderSampleTime:
        // Until a render has happened, and again after a reset or a failed render, this reads as
        // the lowest Float64 rather than 0.
        writeValue(outData, lastRenderSampleTime_.load(std::memory_order_relaxed));
        return noErr;
    default:
        return GetProperty(inID, inScope, inElement, outData);
    }
}

OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, const void* inData,
                                     UInt32 inDataSize) {
    switch (inID) {
    case kAudioUnitProperty_MakeConnection:
        // The record names the input; the call's element and scope are not looked at.
        requireAtLeast(inDataSize, sizeof(AudioUnitConnection));
        return MakeConnection(readValue<AudioUnitConnection>(inData));
    case kAudioUnitProperty_SetRenderCallback: {
        requireAtLeast(inDataSize, sizeof(AURenderCallbackStruct));
        const auto callback = readValue<AURenderCallbackStruct>(inData);
        // The scope is not looked at: the callback goes to the input numbered inElement.
        Input(inElement).SetInputCallback(callback.inputProc, callback.inputProcRefCon);
        return noErr;
    }
    case kAudioUnitProperty_StreamFormat: {
        // The 36 bytes before mReserved are enough, out of a 40-byte record. Only those are
        // copied, so the field stays zero even if the host filled it.
        requireAtLeast(inDataSize, kMinStreamFormatSize);
        AudioStreamBasicDescription format{};
        std::memcpy(&format, inData, kMinStreamFormatSize);
        return SetStreamFormatProperty(inScope, inElement, format);
    }
    case kAudioUnitProperty_SampleRate: {
        requireSize(inDataSize, sizeof(Float64));
        // Needed because GetIOElement ignores the element number in the global scope: setting the
        // rate of global element 5 would otherwise quietly change output 0.
        ThrowQuietIf(GetElement(inScope, inElement) == nullptr, kAudioUnitErr_InvalidElement);
        // Only the rate changes. The rest comes from the current format, and the result passes
        // through the same checks as a full format change.
        AudioStreamBasicDescription format = GetIOElement(inScope, inElement).GetStreamFormat();
        format.mSampleRate = readValue<Float64>(inData);
        return SetStreamFormatProperty(inScope, inElement, format);
    }
    case kAudioUnitProperty_ClassInfo:
        requireSize(inDataSize, sizeof(CFPropertyListRef));
        requireGlobal(inScope);
        return RestoreState(readValue<CFPropertyListRef>(inData));
    case kAudioUnitProperty_ElementCount:
        // The size is judged first, so malformed data gives kAudioUnitErr_InvalidPropertyValue and
        // only a well-formed request learns that the count is fixed.
        requireSize(inDataSize, sizeof(UInt32));
        return kAudioUnitErr_PropertyNotWritable;
    case kAudioUnitProperty_MaximumFramesPerSlice: {
        requireSize(inDataSize, sizeof(UInt32));
        // An initialized unit is refused before the value is read. A value of 0 or above the limit
        // then throws from SetMaxFramesPerSlice.
        const OSStatus status = CanSetMaxFrames();
        if (status != noErr) {
            return status;
        }
        SetMaxFramesPerSlice(readValue<UInt32>(inData));
        return noErr;
    }
    case kAudioUnitProperty_PresentPreset: {
        requireSize(inDataSize, sizeof(AUPreset));
        requireGlobal(inScope);
        const auto preset = readValue<AUPreset>(inData);
        // A name is mandatory here, unlike in readName, and its type is checked before a preset
        // setter retains it.
        if (preset.presetName == nullptr || CFGetTypeID(preset.presetName) != CFStringGetTypeID()) {
            return kAudioUnitErr_InvalidPropertyValue;
        }
        // The sign of the number chooses the path: 0 and above name a factory preset, which the
        // subclass must accept, while -1 and below are the user's own presets.
        return preset.presetNumber >= 0 ? NewFactoryPresetSet(preset) : NewCustomPresetSet(preset);
    }
    case kAudioUnitProperty_ElementName: {
        AUElement* element = GetElement(inScope, inElement);
        ThrowQuietIf(element == nullptr, kAudioUnitErr_InvalidElement);
        requireSize(inDataSize, sizeof(CFStringRef));
        element->SetName(readName(inData));
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks: {
        requireGlobal(inScope);
        // Hosts of older systems pass a shorter record; what they leave out stays null.
        HostCallbackInfo info{};
        // Copies no more than the record holds, so a longer one from the host is cut off. The copy
        // is completed in a local before the member is replaced.
        std::memcpy(&info, inData, std::min<std::size_t>(inDataSize, sizeof info));
        hostCallbackInfo_ = info;
        return noErr;
    }
    case kAudioUnitProperty_ContextName:
        requireSize(inDataSize, sizeof(CFStringRef));
        requireGlobal(inScope);
        // The host keeps its own reference, so the unit takes another. Assigning also gives up the
        // name held before.
        contextName_ = CFRef<CFStringRef>(readName(inData), kCFRetain);
        return noErr;
    default:
        return SetProperty(inID, inScope, inElement, inData, inDataSize);
    }
}

// Removal puts a value back to its unset state: the host callbacks become null, and the context
// name reads as not in use afterwards.
OSStatus AUBase::DispatchRemovePropertyValue(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement) {
    switch (inID) {
    case kAudioUnitProperty_HostCallbacks:
        requireGlobal(inScope);
        hostCallbackInfo_ = {};
        return noErr;
    case kAudioUnitProperty_ContextName:
        contextName_ = {};
        return noErr;
    default:
        return RemovePropertyValue(inID, inScope, inElement);
    }
}

// This and the next two methods are where a subclass adds its own properties. The defaults refuse,
// so an identifier that neither side knows ends as kAudioUnitErr_InvalidProperty.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&,
                                 bool&) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*,
                             UInt32) {
    return kAudioUnitErr_InvalidProperty;
}

// The default status here differs from the other three: it is kAudioUnitErr_InvalidPropertyValue,
// also for properties that can be read but not removed.
OSStatus AUBase::RemovePropertyValue(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
    return kAudioUnitErr_InvalidPropertyValue;
}

// ---- Stream formats ----

UInt32 AUBase::SupportedNumChannels(const AUChannelInfo** /*outInfo*/) {
    // Leaves outInfo untouched. DispatchGetPropertyInfo takes the 0 as a sign that the property is
    // not offered.
    return 0;
}

bool AUBase::ValidFormat(AudioUnitScope, AudioUnitElement,
                         const AudioStreamBasicDescription& inNewFormat) {
    const AudioStreamBasicDescription& f = inNewFormat;
    const UInt32 flags = f.mFormatFlags;
    const bool nonInterleaved = (flags & kAudioFormatFlagIsNonInterleaved) != 0;
    // A non-interleaved stream has one channel in each buffer, so its frame size does not grow
    // with the channel count. Stereo float then has 4 bytes per frame, not 8.
    const UInt32 channelsPerBuffer = nonInterleaved ? 1 : f.mChannelsPerFrame;
    // No packed flag is asked for: 32-bit samples in 4-byte words are packed whatever the flags
    // say, and hosts leave the flag out.
    return f.mFormatID == kAudioFormatLinearPCM && (flags & kAudioFormatFlagIsFloat) != 0 &&
           (flags & (kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger)) == 0 &&
           f.mBitsPerChannel == 32 && f.mFramesPerPacket == 1 &&
           f.mBytesPerFrame == sizeof(Float32) * channelsPerBuffer &&
           f.mBytesPerPacket == f.mBytesPerFrame && f.mChannelsPerFrame >= 1 &&
           f.mChannelsPerFrame <= kMaxChannels && (nonInterleaved || f.mChannelsPerFrame == 1) &&
           f.mSampleRate >= 0.0 && f.mSampleRate < kMaxSampleRate;
}

// A connected input takes its format from its source, so changing it on its own would make the two
// disagree. Input is called only for the input scope, where the element number is one of its own.
bool AUBase::IsStreamFormatWritable(AudioUnitScope inScope, AudioUnitElement inElement) {
    if (IsInitialized()) {
        return false;
    }
    return !(inScope == kAudioUnitScope_Input && Input(inElement).HasConnection());
}

// Called once the format has passed the checks in SetStreamFormatProperty. An override that reacts
// to the change still has to store the new format, as this does.
OSStatus AUBase::ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                    const AudioStreamBasicDescription& /*inPrevFormat*/,
                                    const AudioStreamBasicDescription& inNewFormat) {
    return GetIOElement(inScope, inElement).SetStreamFormat(inNewFormat);
}

OSStatus AUBase::SetStreamFormatProperty(AudioUnitScope inScope, AudioUnitElement inElement,
                                         const AudioStreamBasicDescription& inFormat) {
    // Checked separately because the global scope maps to output 0 whatever the element number is.
    ThrowQuietIf(GetElement(inScope, inElement) == nullptr, kAudioUnitErr_InvalidElement);
    const AUIOElement& element = GetIOElement(inScope, inElement);
    if (!ValidFormat(inScope, inElement, inFormat)) {
        return kAudioUnitErr_FormatNotSupported;
    }
    // Held by value, so it still describes the old format when ChangeStreamFormat replaces the
    // element's.
    const AudioStreamBasicDescription current = element.GetStreamFormat();
    // Comes before the writable test, so setting the format already in place succeeds even on an
    // initialized unit or a connected input.
    if (sameFormat(current, inFormat)) {
        return noErr;
    }
    if (!IsStreamFormatWritable(inScope, inElement)) {
        return kAudioUnitErr_PropertyNotWritable;
    }
    return ChangeStreamFormat(inScope, inElement, current, inFormat);
}

OSStatus AUBase::MakeConnection(const AudioUnitConnection& inConnection) {
    const AudioUnitElement inElement = inConnection.destInputNumber;
    AUInputElement& input = Input(inElement);
    // A null source means disconnect: the format stays as it is and only the connection is
    // replaced.
    if (inConnection.sourceAudioUnit != nullptr) {
        AudioStreamBasicDescription sourceFormat{};
        UInt32 size = sizeof sourceFormat;
        // The source's output format is the one this input must take, so a source that cannot
        // report it is not connected.
        OSStatus status = AudioUnitGetProperty(
            inConnection.sourceAudioUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
            inConnection.sourceOutputNumber, &sourceFormat, &size);
        if (status != noErr) {
            return status;
        }
        const AudioStreamBasicDescription before = input.GetStreamFormat();
        // An input that is already connected, or a unit that is initialized, accepts only a source
        // with the format it has now. Another format gives kAudioUnitErr_PropertyNotWritable until
        // the input is disconnected or the unit uninitialized.
        status = SetStreamFormatProperty(kAudioUnitScope_Input, inElement, sourceFormat);
        if (status != noErr) {
            return status;
        }
        // The host did not set this format itself, so listeners are told, but only if it really
        // changed.
        if (!sameFormat(before, input.GetStreamFormat())) {
            PropertyChanged(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, inElement);
        }
    }
    // Comes last for two reasons: a refused format leaves the former connection in place, and once
    // connected the input's format could no longer be changed.
    input.SetConnection(inConnection);
    return noErr;
}

// ---- Saved state ----

OSStatus AUBase::SaveState(CFPropertyListRef* outData) {
    *outData = ClassInfo::Save(*this);
    return noErr;
}

// DispatchSetProperty checks only the scope and the pointer's size. Judging the contents of the
// property list is left to ClassInfo, whose status is returned as it is.
OSStatus AUBase::RestoreState(CFPropertyListRef inData) {
    return ClassInfo::Restore(*this, inData);
}

} // namespace ausdk
