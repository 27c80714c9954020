// The selector dispatch of AUBase components: one static function per selector, each the C
// boundary of the SDK, converting every exception into the OSStatus the host receives.

#include <AudioUnitSDK/AUBase.h>
#include <AudioUnitSDK/AUPlugInDispatch.h>

#include <cstring>
#include <new>
#include <vector>

namespace ausdk {
namespace {

// A C++ exception of no known kind, reported rather than let through.
constexpr OSStatus kUnexpectedException = -1;

// Runs one selector's body on the C++ object behind the instance block and turns the outcome into
// a status. The selector functions below reach the unit only through here, so an AUException
// thrown deep inside, such as the kAudioUnitErr_InvalidParameter of AUElement::GetParameter,
// arrives at the host as that same code. Being noexcept, this needs the final catch-all: an
// escaping exception would end the process.
template <class Body> OSStatus guarded(void* self, Body body) noexcept {
    try {
        auto* block = static_cast<AudioComponentPlugInInstance*>(self);
        // AP_Open sets mObject only once construction has fully succeeded, so a selector called on
        // an unopened instance, or on one whose open failed, stops here and does not touch a
        // half-built unit.
        if (block == nullptr || block->mObject == nullptr) {
            return kAudio_ParamError;
        }
        return body(*static_cast<AUBase*>(block->mObject));
    } catch (const AUException& e) {
        return e.mError;
    } catch (const std::bad_alloc&) {
        return kAudio_MemFullError;
    } catch (...) {
        return kUnexpectedException;
    }
}

OSStatus Initialize(void* self) noexcept {
    return guarded(self, [](AUBase& unit) { return unit.DoInitialize(); });
}

OSStatus Uninitialize(void* self) noexcept {
    // No status is taken from DoCleanup, so the host sees noErr unless cleanup throws.
    return guarded(self, [](AUBase& unit) {
        unit.DoCleanup();
        return OSStatus{noErr};
    });
}

// The size and writability are written whatever the answer (0 and false on a refusal):
// validation tools read them even then.
OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, UInt32* outDataSize,
                         Boolean* outWritable) noexcept {
    // Locals stand in for the out parameters: the unit's method takes references, while the host
    // may pass null for either pointer.
    UInt32 size = 0;
    bool writable = false;
    OSStatus status = guarded(self, [&](AUBase& unit) {
        return unit.DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    });
    // A refusal can come after the unit has already written a local, so both are cleared again
    // before they are handed out.
    if (status != noErr) {
        size = 0;
        writable = false;
    }
    if (outDataSize != nullptr) {
        *outDataSize = size;
    }
    if (outWritable != nullptr) {
        *outWritable = writable;
    }
    return status;
}

// Serves three kinds of call: null outData asks only for the size, a large enough buffer is
// written by the unit directly, and a smaller one is filled from a scratch copy. The size is asked
// for before any data, because DispatchGetProperty is given no buffer length and cannot limit what
// it writes.
OSStatus GetProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                     AudioUnitElement inElement, void* outData, UInt32* ioDataSize) noexcept {
    return guarded(self, [&](AUBase& unit) {
        if (ioDataSize == nullptr) {
            return OSStatus{kAudio_ParamError};
        }
        UInt32 actualSize = 0;
        bool writable = false;
        if (outData == nullptr) {
            const OSStatus status =
                unit.DispatchGetPropertyInfo(inID, inScope, inElement, actualSize, writable);
            *ioDataSize = status == noErr ? actualSize : 0;
            return status;
        }
        // Read before ioDataSize is overwritten, since it carries the capacity in and the size
        // out. Zero capacity with a real buffer is refused, not taken as a size query.
        const UInt32 clientSize = *ioDataSize;
        if (clientSize == 0) {
            return OSStatus{kAudio_ParamError};
        }
        OSStatus status =
            unit.DispatchGetPropertyInfo(inID, inScope, inElement, actualSize, writable);
        if (status != noErr) {
            return status;
        }
        // For an 8-byte property and a 16-byte buffer, the unit writes 8 bytes and ioDataSize
        // drops from 16 to 8. If the unit fails here, the size becomes 0.
        if (clientSize >= actualSize) {
            status = unit.DispatchGetProperty(inID, inScope, inElement, outData);
            *ioDataSize = status == noErr ? actualSize : 0;
            return status;
        }
        // A short buffer gets the leading bytes; the size stays the caller's.
        std::vector<std::max_align_t> scratch((actualSize + sizeof(std::max_align_t) - 1) /
                                              sizeof(std::max_align_t));
        // The unit writes the whole property, so the scratch is rounded up to full max_align_t
        // units, which also aligns it for ordinary property structs. With 16-byte units a 40-byte
        // property gets (40 + 15) / 16 = 3 of them, 48 bytes; a 16-byte client buffer then
        // receives the first 16.
        status = unit.DispatchGetProperty(inID, inScope, inElement, scratch.data());
        if (status == noErr) {
            std::memcpy(outData, scratch.data(), clientSize);
        } else {
            *ioDataSize = 0;
        }
        return status;
    });
}

OSStatus SetProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                     AudioUnitElement inElement, const void* inData, UInt32 inDataSize) noexcept {
    return guarded(self, [&](AUBase& unit) {
        OSStatus status = noErr;
        // Null data together with size zero means removing the value. A pointer without a size, or
        // a size without a pointer, is refused before the unit sees it.
        if (inData == nullptr && inDataSize == 0) {
            status = unit.DispatchRemovePropertyValue(inID, inScope, inElement);
        } else if (inData == nullptr || inDataSize == 0) {
            return OSStatus{kAudio_ParamError};
        } else {
            status = unit.DispatchSetProperty(inID, inScope, inElement, inData, inDataSize);
        }
        // Removal counts as a change too, so both paths reach PropertyChanged, but a refused call
        // does not.
        if (status == noErr) {
            unit.PropertyChanged(inID, inScope, inElement);
        }
        return status;
    });
}

OSStatus AddPropertyListener(void* self, AudioUnitPropertyID inID,
                             AudioUnitPropertyListenerProc inProc, void* inUserData) noexcept {
    return guarded(
        self, [&](AUBase& unit) { return unit.AddPropertyListener(inID, inProc, inUserData); });
}

OSStatus RemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID inID,
                                            AudioUnitPropertyListenerProc inProc,
                                            void* inUserData) noexcept {
    return guarded(
        self, [&](AUBase& unit) { return unit.RemovePropertyListener(inID, inProc, inUserData); });
}

OSStatus AddRenderNotify(void* self, AURenderCallback inProc, void* inUserData) noexcept {
    return guarded(self,
                   [&](AUBase& unit) { return unit.SetRenderNotification(inProc, inUserData); });
}

OSStatus RemoveRenderNotify(void* self, AURenderCallback inProc, void* inUserData) noexcept {
    return guarded(self,
                   [&](AUBase& unit) { return unit.RemoveRenderNotification(inProc, inUserData); });
}

OSStatus GetParameter(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                      AudioUnitElement inElement, AudioUnitParameterValue* outValue) noexcept {
    return guarded(self, [&](AUBase& unit) {
        if (outValue == nullptr) {
            return OSStatus{kAudio_ParamError};
        }
        return unit.GetParameter(inID, inScope, inElement, *outValue);
    });
}

OSStatus SetParameter(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                      AudioUnitElement inElement, AudioUnitParameterValue inValue,
                      UInt32 inBufferOffsetInFrames) noexcept {
    return guarded(self, [&](AUBase& unit) {
        return unit.SetParameter(inID, inScope, inElement, inValue, inBufferOffsetInFrames);
    });
}

OSStatus ScheduleParameters(void* self, const AudioUnitParameterEvent* inEvents,
                            UInt32 inNumEvents) noexcept {
    return guarded(self,
                   [&](AUBase& unit) { return unit.ScheduleParameter(inEvents, inNumEvents); });
}

OSStatus Render(void* self, AudioUnitRenderActionFlags* ioActionFlags,
                const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                AudioBufferList* ioData) noexcept {
    return guarded(self, [&](AUBase& unit) {
        // DoRender takes the time stamp and buffer list by reference, so both are required; only
        // the flags are optional.
        if (inTimeStamp == nullptr || ioData == nullptr) {
            return OSStatus{kAudio_ParamError};
        }
        // Without a flags pointer the unit still gets a variable to read and write. It starts at
        // 0, and what is written to it is dropped when the call ends.
        AudioUnitRenderActionFlags noFlags = 0;
        AudioUnitRenderActionFlags& flags = ioActionFlags != nullptr ? *ioActionFlags : noFlags;
        return unit.DoRender(flags, *inTimeStamp, inOutputBusNumber, inNumberFrames, *ioData);
    });
}

OSStatus Reset(void* self, AudioUnitScope inScope, AudioUnitElement inElement) noexcept {
    return guarded(self, [&](AUBase& unit) { return unit.DoReset(inScope, inElement); });
}

// Erases a selector function's type for Lookup. The callers name the Proc type explicitly, so the
// function pointer must first convert to the SDK's signature: a wrong parameter list fails to
// compile there, before the cast hides it.
template <class Proc> AudioComponentMethod method(Proc proc) noexcept {
    return reinterpret_cast<AudioComponentMethod>(proc);
}

} // namespace

// The result must be cast back to the selector's own Proc type before it is called. A new selector
// needs both a function above and a case here.
AudioComponentMethod AUBaseLookup::Lookup(SInt16 selector) noexcept {
    switch (selector) {
    case kAudioUnitInitializeSelect:
        return method<AudioUnitInitializeProc>(&Initialize);
    case kAudioUnitUninitializeSelect:
        return method<AudioUnitUninitializeProc>(&Uninitialize);
    case kAudioUnitGetPropertyInfoSelect:
        return method<AudioUnitGetPropertyInfoProc>(&GetPropertyInfo);
    case kAudioUnitGetPropertySelect:
        return method<AudioUnitGetPropertyProc>(&GetProperty);
    case kAudioUnitSetPropertySelect:
        return method<AudioUnitSetPropertyProc>(&SetProperty);
    case kAudioUnitAddPropertyListenerSelect:
        return method<AudioUnitAddPropertyListenerProc>(&AddPropertyListener);
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        return method<AudioUnitRemovePropertyListenerWithUserDataProc>(
            &RemovePropertyListenerWithUserData);
    case kAudioUnitAddRenderNotifySelect:
        return method<AudioUnitAddRenderNotifyProc>(&AddRenderNotify);
    case kAudioUnitRemoveRenderNotifySelect:
        return method<AudioUnitRemoveRenderNotifyProc>(&RemoveRenderNotify);
    case kAudioUnitGetParameterSelect:
        return method<AudioUnitGetParameterProc>(&GetParameter);
    case kAudioUnitSetParameterSelect:
        return method<AudioUnitSetParameterProc>(&SetParameter);
    case kAudioUnitScheduleParametersSelect:
        return method<AudioUnitScheduleParametersProc>(&ScheduleParameters);
    case kAudioUnitRenderSelect:
        return method<AudioUnitRenderProc>(&Render);
    case kAudioUnitResetSelect:
        return method<AudioUnitResetProc>(&Reset);
    // Null says that the selector is not implemented; the process selectors, for example, end
    // here.
    default:
        return nullptr;
    }
}

} // namespace ausdk
