// The Audio Unit calls of the C API: each looks up its selector's method in the instance's
// plug-in interface and calls it with the interface record as `self`, as on macOS. A handle
// whose instance was disposed of is refused without touching the instance.

#include "audiotoolbox/InstanceTable.h"

#include <AudioToolbox/AUComponent.h>

namespace {

using Quavelle::Platform::InstanceTable;

// Real-time safe: entering the instance's slot takes no lock.
template <class Proc, class... Args>
OSStatus call(AudioComponentInstance unit, SInt16 selector, Args... args) noexcept {
    // Null is told apart from a stale handle: null gives kAudio_ParamError, a disposed one
    // badComponentInstance.
    if (unit == nullptr) {
        return kAudio_ParamError;
    }
    // Held until the method has returned, so a disposal on another thread waits for it. Calls may
    // nest or overlap, since each adds one to the slot's count, but disposing of a unit from
    // inside one of its own methods would wait for itself.
    const InstanceTable::Entry entry(InstanceTable::shared(), unit);
    if (!entry) {
        return badComponentInstance;
    }
    AudioComponentPlugInInterface* plugIn = entry.plugIn();
    const AudioComponentMethod method = plugIn->Lookup(selector);
    // A null method means the plug-in does not offer this call; AudioComponentInstanceCanDo asks
    // the same question in advance.
    if (method == nullptr) {
        return badComponentSelector;
    }
    // The cast is unchecked: Proc has to be the type that belongs to selector, and the compiler
    // can only compare args with Proc. Because call is noexcept, a method that throws ends the
    // process instead of unwinding into C code.
    return reinterpret_cast<Proc>(method)(plugIn, args...);
}

} // namespace

extern "C" {

// No initialized state is kept here, so a repeated or out-of-order call still reaches the plug-in,
// which decides the result.
OSStatus AudioUnitInitialize(AudioUnit inUnit) {
    return call<AudioUnitInitializeProc>(inUnit, kAudioUnitInitializeSelect);
}

// Leaves the handle live, so the unit can still be called afterwards; giving up the slot is left
// to AudioComponentInstanceDispose.
OSStatus AudioUnitUninitialize(AudioUnit inUnit) {
    return call<AudioUnitUninitializeProc>(inUnit, kAudioUnitUninitializeSelect);
}

// The ID, scope and element are all UInt32, so swapping two of them would still compile. Here and
// below they must keep the order of the Proc type.
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable) {
    return call<AudioUnitGetPropertyInfoProc>(inUnit, kAudioUnitGetPropertyInfoSelect, inID,
                                              inScope, inElement, outDataSize, outWritable);
}

// ioDataSize carries the buffer's size in and the written size out. If the handle or selector is
// refused, neither it nor outData is touched.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    return call<AudioUnitGetPropertyProc>(inUnit, kAudioUnitGetPropertySelect, inID, inScope,
                                          inElement, outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    return call<AudioUnitSetPropertyProc>(inUnit, kAudioUnitSetPropertySelect, inID, inScope,
                                          inElement, inData, inDataSize);
}

// The user data is forwarded as a bare pointer that nothing here owns, so the caller must keep it
// valid while the listener is registered.
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData) {
    return call<AudioUnitAddPropertyListenerProc>(inUnit, kAudioUnitAddPropertyListenerSelect, inID,
                                                  inProc, inProcUserData);
}

// The callback and its user data together identify the listener, so both must be the values given
// when it was added.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData) {
    return call<AudioUnitRemovePropertyListenerWithUserDataProc>(
        inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc, inProcUserData);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData) {
    return call<AudioUnitAddRenderNotifyProc>(inUnit, kAudioUnitAddRenderNotifySelect, inProc,
                                              inProcUserData);
}

// Matches on the same pair of callback and user data that AudioUnitAddRenderNotify received.
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData) {
    return call<AudioUnitRemoveRenderNotifyProc>(inUnit, kAudioUnitRemoveRenderNotifySelect, inProc,
                                                 inProcUserData);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
    return call<AudioUnitGetParameterProc>(inUnit, kAudioUnitGetParameterSelect, inID, inScope,
                                           inElement, outValue);
}

// The value is a float and the offset an integer, and each converts silently to the other, so a
// swap would go unnoticed. An offset of 0 means the start of the buffer.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames) {
    return call<AudioUnitSetParameterProc>(inUnit, kAudioUnitSetParameterSelect, inID, inScope,
                                           inElement, inValue, inBufferOffsetInFrames);
}

// The count is not compared with the array here, so it must not exceed the events the caller
// supplies.
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                     const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents) {
    return call<AudioUnitScheduleParametersProc>(inUnit, kAudioUnitScheduleParametersSelect,
                                                 inParameterEvent, inNumParamEvents);
}

// The unit stays entered for the whole render, so a disposal on another thread waits until these
// frames are done. Bus number and frame count share a type; the bus goes first.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData) {
    return call<AudioUnitRenderProc>(inUnit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp,
                                     inOutputBusNumber, inNumberFrames, ioData);
}

// Takes no bus number, unlike AudioUnitRender, and ioData serves as both input and output.
OSStatus AudioUnitProcess(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                          const AudioTimeStamp* inTimeStamp, UInt32 inNumberFrames,
                          AudioBufferList* ioData) {
    return call<AudioUnitProcessProc>(inUnit, kAudioUnitProcessSelect, ioActionFlags, inTimeStamp,
                                      inNumberFrames, ioData);
}

// Each count goes directly before its array, inputs before outputs; a count that disagrees with
// its array is not noticed here.
OSStatus AudioUnitProcessMultiple(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                                  const AudioTimeStamp* inTimeStamp, UInt32 inNumberFrames,
                                  UInt32 inNumberInputBufferLists,
                                  const AudioBufferList** inInputBufferLists,
                                  UInt32 inNumberOutputBufferLists,
                                  AudioBufferList** ioOutputBufferLists) {
    return call<AudioUnitProcessMultipleProc>(inUnit, kAudioUnitProcessMultipleSelect,
                                              ioActionFlags, inTimeStamp, inNumberFrames,
                                              inNumberInputBufferLists, inInputBufferLists,
                                              inNumberOutputBufferLists, ioOutputBufferLists);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement) {
    return call<AudioUnitResetProc>(inUnit, kAudioUnitResetSelect, inScope, inElement);
}

} // extern "C"
