/*
 * Gives a host its typed calls on an audio unit instance and ties each to what a plug-in offers
 * behind it. A selector number goes to the plug-in's Lookup, and the method that comes back is
 * cast to the matching function type: kAudioUnitRenderSelect goes with AudioUnitRenderProc and
 * AudioUnitRender. A host call and its function type take the same arguments after the first,
 * which is the instance handle for the host and the plug-in's own record for the method, so the
 * two signatures must change together. Numbers, record layouts and C linkage are a binary contract
 * with plug-ins built separately.
 */
#pragma once

/* The Audio Unit calls a host makes on a component instance, and their selectors. */

#include <AudioToolbox/AudioComponent.h>
#include <CoreAudioTypes/CoreAudioTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The same handle type, not a wrapper: a unit comes from AudioComponentInstanceNew and ends with
   AudioComponentInstanceDispose, with no conversion in between. */
typedef AudioComponentInstance AudioUnit;

/* Values for componentType in an AudioComponentDescription. Each packs four ASCII characters, the
   first in the highest byte: 'a' 0x61, 'u' 0x75, 'o' 0x6F, 'u' 0x75 give 0x61756F75. Hex is used
   because C and C++ leave the value of a constant like 'auou' to the compiler. */
enum {
    kAudioUnitType_Output = 0x61756F75,           /* 'auou' */
    kAudioUnitType_MusicDevice = 0x61756D75,      /* 'aumu' */
    kAudioUnitType_MusicEffect = 0x61756D66,      /* 'aumf' */
    kAudioUnitType_FormatConverter = 0x61756663,  /* 'aufc' */
    kAudioUnitType_Effect = 0x61756678,           /* 'aufx' */
    kAudioUnitType_Mixer = 0x61756D78,            /* 'aumx' */
    kAudioUnitType_Panner = 0x6175706E,           /* 'aupn' */
    kAudioUnitType_Generator = 0x6175676E,        /* 'augn' */
    kAudioUnitType_OfflineEffect = 0x61756F6C,    /* 'auol' */
    kAudioUnitType_MIDIProcessor = 0x61756D69,    /* 'aumi' */
    kAudioUnitType_SpeechSynthesizer = 0x61757370 /* 'ausp' */
};

enum { kAudioUnitManufacturer_Apple = 0x6170706C /* 'appl' */ };

/* All are negative, so none can be mistaken for noErr (0). -66754 and -66749 are also the values
   of kAudioComponentErr_InstanceTimedOut and kAudioComponentErr_InstanceInvalidated, so one switch
   cannot have a case for both names. */
enum {
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_NoConnection = -10876,
    kAudioUnitErr_FailedInitialization = -10875,
    kAudioUnitErr_TooManyFramesToProcess = -10874,
    kAudioUnitErr_InvalidFile = -10871,
    kAudioUnitErr_UnknownFileType = -10870,
    kAudioUnitErr_FileNotSpecified = -10869,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_PropertyNotWritable = -10865,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_PropertyNotInUse = -10850,
    kAudioUnitErr_Initialized = -10849,
    kAudioUnitErr_InvalidOfflineRender = -10848,
    kAudioUnitErr_Unauthorized = -10847,
    kAudioUnitErr_MIDIOutputBufferFull = -66753,
    kAudioUnitErr_ComponentInstanceTimedOut = -66754,
    kAudioUnitErr_ComponentInstanceInvalidated = -66749,
    kAudioUnitErr_RenderTimeout = -66745,
    kAudioUnitErr_ExtensionNotFound = -66744,
    kAudioUnitErr_InvalidParameterValue = -66743,
    kAudioUnitErr_InvalidFilePath = -66742,
    kAudioUnitErr_MissingKey = -66741
};

/* These four are all UInt32, so the compiler accepts swapped arguments without a word. The calls
   take the ID first, then scope, then element. */
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;

typedef UInt32 AudioUnitRenderActionFlags;
/* Bits that may be set together, so test them with & and not with ==. A post-render notification
   after a failed render carries PostRender and PostRenderError: 0x8 | 0x100 = 0x108. */
enum {
    kAudioUnitRenderAction_PreRender = (1U << 2),
    kAudioUnitRenderAction_PostRender = (1U << 3),
    kAudioUnitRenderAction_OutputIsSilence = (1U << 4),
    kAudioOfflineUnitRenderAction_Preflight = (1U << 5),
    kAudioOfflineUnitRenderAction_Render = (1U << 6),
    kAudioOfflineUnitRenderAction_Complete = (1U << 7),
    kAudioUnitRenderAction_PostRenderError = (1U << 8),
    kAudioUnitRenderAction_DoNotCheckRenderArgs = (1U << 9)
};

/* One type for two jobs: supplying a unit's input, where the callback fills ioData, and the
   notifications of AudioUnitAddRenderNotify, where the PreRender or PostRender bit in
   ioActionFlags tells which side of the render it is on. It runs within the render call, so it
   must not block. */
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                     UInt32 inNumberFrames, AudioBufferList* ioData);

/* Says which property changed but not its new value; the listener fetches that with
   AudioUnitGetProperty. inRefCon is the user data given at registration. */
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit,
                                              AudioUnitPropertyID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement);

/* Relates a moment in the output to the input samples it was made from. Position and count are
   Float64, so they can be fractional. */
typedef void (*AUInputSamplesInOutputCallback)(void* inRefCon,
                                               const AudioTimeStamp* inOutputTimeStamp,
                                               Float64 inInputSample, Float64 inNumberInputSamples);

typedef UInt32 AUParameterEventType;
/* The tag for the eventValues union in AudioUnitParameterEvent. */
enum { kParameterEvent_Immediate = 1, kParameterEvent_Ramped = 2 };

/* One scheduled parameter change. Note the order of scope, element and parameter, which differs
   from AudioUnitParameter, so positional initialisers cannot be carried over from one to the
   other. */
struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    /* Only the member that eventType names holds meaningful data. The two overlap: immediate.value
       occupies the bytes of ramp.durationInFrames, so reading the wrong one yields the bits of a
       float as a frame count. */
    union {
        struct {
            /* Negative when the ramp began in an earlier slice. */
            SInt32 startBufferOffset;
            /* Length of the whole ramp, not of its part in this slice; startValue and endValue
               likewise belong to the whole. A ramp from 0 to 1 over 1000 frames, rendered in
               slices of 512, has startBufferOffset 0 in the first slice and -512 in the second,
               which therefore begins at 512 / 1000 = 0.512. */
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            /* Unsigned, unlike the ramp's offset: a jump happens at one frame and cannot have
               begun in an earlier slice. */
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
};
typedef struct AudioUnitParameterEvent AudioUnitParameterEvent;

/* The full address of a parameter, since the same ID may occur in several scopes and elements. The
   handle is a plain pointer: the record does not keep the instance open. */
struct AudioUnitParameter {
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};
typedef struct AudioUnitParameter AudioUnitParameter;

struct AudioUnitProperty {
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};
typedef struct AudioUnitProperty AudioUnitProperty;

/* Passed to Lookup as an SInt16. The numbers have gaps (0x0008, 0x000C, 0x000D), so they do not
   serve as indexes into a packed table. */
enum {
    kAudioUnitRange = 0x0000,
    kAudioUnitInitializeSelect = 0x0001,
    kAudioUnitUninitializeSelect = 0x0002,
    kAudioUnitGetPropertyInfoSelect = 0x0003,
    kAudioUnitGetPropertySelect = 0x0004,
    kAudioUnitSetPropertySelect = 0x0005,
    kAudioUnitGetParameterSelect = 0x0006,
    kAudioUnitSetParameterSelect = 0x0007,
    kAudioUnitResetSelect = 0x0009,
    kAudioUnitAddPropertyListenerSelect = 0x000A,
    kAudioUnitRemovePropertyListenerSelect = 0x000B,
    kAudioUnitRenderSelect = 0x000E,
    kAudioUnitAddRenderNotifySelect = 0x000F,
    kAudioUnitRemoveRenderNotifySelect = 0x0010,
    kAudioUnitScheduleParametersSelect = 0x0011,
    kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
    kAudioUnitComplexRenderSelect = 0x0013,
    kAudioUnitProcessSelect = 0x0014,
    kAudioUnitProcessMultipleSelect = 0x0015
};

/* The function type behind each selector. self is the plug-in interface record that the
   component's factory returned. */
typedef OSStatus (*AudioUnitInitializeProc)(void* self);
typedef OSStatus (*AudioUnitUninitializeProc)(void* self);
typedef OSStatus (*AudioUnitGetPropertyInfoProc)(void* self, AudioUnitPropertyID prop,
                                                 AudioUnitScope scope, AudioUnitElement elem,
                                                 UInt32* outDataSize, Boolean* outWritable);
/* ioDataSize carries the capacity of outData in and the number of bytes written out, so it must be
   set again before each call. */
typedef OSStatus (*AudioUnitGetPropertyProc)(void* self, AudioUnitPropertyID inID,
                                             AudioUnitScope inScope, AudioUnitElement inElement,
                                             void* outData, UInt32* ioDataSize);
typedef OSStatus (*AudioUnitSetPropertyProc)(void* self, AudioUnitPropertyID inID,
                                             AudioUnitScope inScope, AudioUnitElement inElement,
                                             const void* inData, UInt32 inDataSize);
typedef OSStatus (*AudioUnitAddPropertyListenerProc)(void* self, AudioUnitPropertyID prop,
                                                     AudioUnitPropertyListenerProc proc,
                                                     void* userData);
/* Without user data it cannot tell apart two registrations of the same proc; the variant below
   names one exactly. */
typedef OSStatus (*AudioUnitRemovePropertyListenerProc)(void* self, AudioUnitPropertyID prop,
                                                        AudioUnitPropertyListenerProc proc);
typedef OSStatus (*AudioUnitRemovePropertyListenerWithUserDataProc)(
    void* self, AudioUnitPropertyID prop, AudioUnitPropertyListenerProc proc, void* userData);
typedef OSStatus (*AudioUnitAddRenderNotifyProc)(void* self, AURenderCallback proc, void* userData);
typedef OSStatus (*AudioUnitRemoveRenderNotifyProc)(void* self, AURenderCallback proc,
                                                    void* userData);
typedef OSStatus (*AudioUnitScheduleParametersProc)(void* self,
                                                    const AudioUnitParameterEvent* events,
                                                    UInt32 numEvents);
typedef OSStatus (*AudioUnitResetProc)(void* self, AudioUnitScope inScope,
                                       AudioUnitElement inElement);
/* Counts packets where the plain render counts frames, and reports back how many it produced, with
   their descriptions and metadata. */
typedef OSStatus (*AudioUnitComplexRenderProc)(
    void* self, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
    UInt32 inOutputBusNumber, UInt32 inNumberOfPackets, UInt32* outNumberOfPackets,
    AudioStreamPacketDescription* outPacketDescriptions, AudioBufferList* ioData, void* outMetadata,
    UInt32* outMetadataByteSize);
/* Works in place: ioData holds the input on entry and the output on return. */
typedef OSStatus (*AudioUnitProcessProc)(void* self, AudioUnitRenderActionFlags* ioActionFlags,
                                         const AudioTimeStamp* inTimeStamp, UInt32 inNumberFrames,
                                         AudioBufferList* ioData);
typedef OSStatus (*AudioUnitProcessMultipleProc)(
    void* self, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
    UInt32 inNumberFrames, UInt32 inNumberInputBufferLists,
    const AudioBufferList** inInputBufferLists, UInt32 inNumberOutputBufferLists,
    AudioBufferList** ioOutputBufferLists);
/* inComponentStorage here and in the next two types is the same pointer that the types above call
   self. */
typedef OSStatus (*AudioUnitGetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue* outValue);
typedef OSStatus (*AudioUnitSetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue inValue,
                                              UInt32 inBufferOffsetInFrames);
/* The cast to this type before calling matters: AudioComponentMethod is variadic, and a call
   through the wrong function type is undefined behaviour. */
typedef OSStatus (*AudioUnitRenderProc)(void* inComponentStorage,
                                        AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);

/* Comes before rendering; AudioUnitUninitialize undoes it. */
OSStatus AudioUnitInitialize(AudioUnit inUnit);
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
/* Lets the caller learn the size of a property's value, and allocate for it, before
   AudioUnitGetProperty. */
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable);
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData);
/* Pass the same proc and user data as when adding; together they identify the registration. */
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData);
OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);
/* The offset places the change within the slice, in frames; 0 means its start. */
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                     const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents);
/* ioData describes the caller's buffers for inNumberFrames frames of one output bus. Asking for
   more frames than the unit's maximum per slice gives kAudioUnitErr_TooManyFramesToProcess. */
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData);
OSStatus AudioUnitProcess(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                          const AudioTimeStamp* inTimeStamp, UInt32 inNumberFrames,
                          AudioBufferList* ioData);
/* Keeps inputs and outputs in separate arrays of buffer lists, each with its own count, unlike the
   single in-place list of AudioUnitProcess. */
OSStatus AudioUnitProcessMultiple(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                                  const AudioTimeStamp* inTimeStamp, UInt32 inNumberFrames,
                                  UInt32 inNumberInputBufferLists,
                                  const AudioBufferList** inInputBufferLists,
                                  UInt32 inNumberOutputBufferLists,
                                  AudioBufferList** ioOutputBufferLists);
/* Clears render state such as delay lines; parameter values stay as they are. */
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);

#ifdef __cplusplus
}
#endif
