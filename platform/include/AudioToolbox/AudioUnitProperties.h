/*
 * Fixes the numbers and memory layouts that a host and an Audio Unit exchange through the property
 * calls. A caller names a property by identifier, scope and element, and passes its value as
 * untyped memory, so the compiler can't check that a record matches its identifier. Both sides
 * have to agree on them exactly. Larger values travel as the structs below, and text travels as
 * CFStringRef members whose ownership depends on the record. Callback records pair a function with
 * an opaque pointer that is handed back to it, which lets plain C functions reach their owner's
 * state.
 */
#pragma once

/* Audio Unit property identifiers, scopes and the records the properties carry. */

#include <AudioToolbox/AUComponent.h>
#include <CoreAudioTypes/CoreAudioTypes.h>
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The scope selects a group of elements and the element number an entry within it. AUBase keeps
   scope objects for global, input, output and group only. */
enum {
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
    kAudioUnitScope_Group = 3,
    kAudioUnitScope_Part = 4,
    kAudioUnitScope_Note = 5,
    kAudioUnitScope_Layer = 6,
    kAudioUnitScope_LayerItem = 7
};

/* These numbers are compiled into hosts and plug-ins alike, so renumbering an entry or closing a
   gap breaks binaries already built against them. */
enum {
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_MakeConnection = 1,
    kAudioUnitProperty_SampleRate = 2,
    kAudioUnitProperty_ParameterList = 3,
    /* The element argument carries the parameter ID here, not a bus or element number. */
    kAudioUnitProperty_ParameterInfo = 4,
    /* The element argument carries a selector, and the answer is a function pointer that bypasses
       the component dispatch. */
    kAudioUnitProperty_FastDispatch = 5,
    kAudioUnitProperty_CPULoad = 6,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_ElementCount = 11,
    kAudioUnitProperty_Latency = 12,
    /* The value is an array of AUChannelInfo, and the data size gives its length: at 4 bytes a
       record, 12 bytes mean three configurations. */
    kAudioUnitProperty_SupportedNumChannels = 13,
    /* AUBase starts at 1156 frames, accepts 1 to 65536, and refuses a change while the unit is
       initialized. */
    kAudioUnitProperty_MaximumFramesPerSlice = 14,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_AudioChannelLayout = 19,
    kAudioUnitProperty_TailTime = 20,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_LastRenderError = 22,
    kAudioUnitProperty_SetRenderCallback = 23,
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_ContextName = 25,
    kAudioUnitProperty_RenderQuality = 26,
    kAudioUnitProperty_HostCallbacks = 27,
    kAudioUnitProperty_InPlaceProcessing = 29,
    kAudioUnitProperty_ElementName = 30,
    kAudioUnitProperty_CocoaUI = 31,
    kAudioUnitProperty_SupportedChannelLayoutTags = 32,
    kAudioUnitProperty_ParameterStringFromValue = 33,
    kAudioUnitProperty_ParameterIDName = 34,
    kAudioUnitProperty_ParameterClumpName = 35,
    kAudioUnitProperty_PresentPreset = 36,
    kAudioUnitProperty_OfflineRender = 37,
    kAudioUnitProperty_ParameterValueFromString = 38,
    kAudioUnitProperty_IconLocation = 39,
    kAudioUnitProperty_PresentationLatency = 40,
    kAudioUnitProperty_DependentParameters = 45,
    kAudioUnitProperty_AUHostIdentifier = 46,
    kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
    kAudioUnitProperty_MIDIOutputCallback = 48,
    kAudioUnitProperty_InputSamplesInOutput = 49,
    kAudioUnitProperty_ClassInfoFromDocument = 50,
    kAudioUnitProperty_ShouldAllocateBuffer = 51,
    kAudioUnitProperty_FrequencyResponse = 52,
    kAudioUnitProperty_ParameterHistoryInfo = 53,
    kAudioUnitProperty_NickName = 54,
    kAudioUnitProperty_RenderContextObserver = 60,
    kAudioUnitProperty_LastRenderSampleTime = 61,
    kAudioUnitProperty_LoadedOutOfProcess = 62
};

/* Keys of the ClassInfo dictionary and of .aupreset files. */
#define kAUPresetVersionKey "version"
/* Type, subtype and manufacturer tie saved state to one unit, which is how a foreign dictionary
   can be recognized. The keys are plain literals, so CFSTR can wrap them; changing their text
   would make existing presets unreadable. */
#define kAUPresetTypeKey "type"
#define kAUPresetSubtypeKey "subtype"
#define kAUPresetManufacturerKey "manufacturer"
#define kAUPresetDataKey "data"
#define kAUPresetNameKey "name"
#define kAUPresetRenderQualityKey "render-quality"
#define kAUPresetCPULoadKey "cpu-load"
#define kAUPresetElementNameKey "element-name"
#define kAUPresetExternalFileRefs "file-references"
#define kAUPresetVSTDataKey "vstdata"
#define kAUPresetVSTPresetKey "vstpreset"
#define kAUPresetMASDataKey "masdata"
#define kAUPresetPartKey "part"

/* The view bundle URL and the class names are new references that the host releases. */
struct AudioUnitCocoaViewInfo {
    CFURLRef mCocoaAUViewBundleLocation;
    /* Declared with one entry but used as a variable-length tail, so the class count comes from
       the property's data size. With 8-byte pointers, 24 bytes are the URL plus two class names. */
    CFStringRef mCocoaAUViewClass[1];
};
typedef struct AudioUnitCocoaViewInfo AudioUnitCocoaViewInfo;

/* -1 on a side means any count there; (-1, -1) means any count, the same on both sides. */
struct AUChannelInfo {
    /* Signed because negative counts are wildcards: {1, 2} takes mono to stereo, while {-1, 2}
       takes any input count to stereo. */
    SInt16 inChannels;
    SInt16 outChannels;
};
typedef struct AUChannelInfo AUChannelInfo;

/* Set on the destination unit, which is why the record names only that unit's input and not the
   unit itself. */
struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
};
typedef struct AudioUnitConnection AudioUnitConnection;

/* inputProcRefCon comes back as the callback's first argument, so what it points to must live as
   long as the callback is installed. */
struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    void* inputProcRefCon;
};
typedef struct AURenderCallbackStruct AURenderCallbackStruct;

/* presetNumber -1 for a user preset; a name read from the unit is the host's to release. */
struct AUPreset {
    SInt32 presetNumber;
    CFStringRef presetName;
};
typedef struct AUPreset AUPreset;

/* Named points on a scale from 0 to 127; values between them are valid too. */
enum {
    kRenderQuality_Max = 127,
    kRenderQuality_High = 96,
    kRenderQuality_Medium = 64,
    kRenderQuality_Low = 32,
    kRenderQuality_Min = 0
};

typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
/* The offset to the next beat is in sample frames, the downbeat in beats. At 120 BPM and 48000 Hz
   a beat lasts 24000 frames, so at beat 9.75 in steady 4/4 the offset is 6000 and the downbeat is
   8. */
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData,
                                                        UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine,
                                                   Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat,
                                                   Float64* outCycleEndBeat);
/* outIsRecording sits before outTransportStateChanged, so this type can't stand in for
   HostCallback_GetTransportState through a cast: the later arguments would land in the wrong
   slots. */
typedef OSStatus (*HostCallback_GetTransportState2)(
    void* inHostUserData, Boolean* outIsPlaying, Boolean* outIsRecording,
    Boolean* outTransportStateChanged, Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
    Float64* outCycleStartBeat, Float64* outCycleEndBeat);

/* A host may leave out callbacks, so test each pointer before calling it. AUBase starts with the
   whole record zeroed. */
struct HostCallbackInfo {
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
    HostCallback_GetTransportState2 transportStateProc2;
};
typedef struct HostCallbackInfo HostCallbackInfo;

typedef UInt32 AudioUnitParameterUnit;
enum {
    kAudioUnitParameterUnit_Generic = 0,
    /* Values are whole steps. With value strings, the first string belongs to minValue. */
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    kAudioUnitParameterUnit_Seconds = 4,
    kAudioUnitParameterUnit_SampleFrames = 5,
    kAudioUnitParameterUnit_Phase = 6,
    kAudioUnitParameterUnit_Rate = 7,
    kAudioUnitParameterUnit_Hertz = 8,
    kAudioUnitParameterUnit_Cents = 9,
    kAudioUnitParameterUnit_RelativeSemiTones = 10,
    kAudioUnitParameterUnit_MIDINoteNumber = 11,
    kAudioUnitParameterUnit_MIDIController = 12,
    kAudioUnitParameterUnit_Decibels = 13,
    kAudioUnitParameterUnit_LinearGain = 14,
    kAudioUnitParameterUnit_Degrees = 15,
    kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
    kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
    kAudioUnitParameterUnit_Pan = 18,
    kAudioUnitParameterUnit_Meters = 19,
    kAudioUnitParameterUnit_AbsoluteCents = 20,
    kAudioUnitParameterUnit_Octaves = 21,
    kAudioUnitParameterUnit_BPM = 22,
    kAudioUnitParameterUnit_Beats = 23,
    kAudioUnitParameterUnit_Milliseconds = 24,
    kAudioUnitParameterUnit_Ratio = 25,
    /* The unit's text comes from unitName in AudioUnitParameterInfo. */
    kAudioUnitParameterUnit_CustomUnit = 26,
    kAudioUnitParameterUnit_MIDI2Controller = 27
};

typedef UInt32 AudioUnitParameterOptions;
enum {
    kAudioUnitParameterFlag_CFNameRelease = (1U << 4),
    kAudioUnitParameterFlag_OmitFromPresets = (1U << 13),
    kAudioUnitParameterFlag_PlotHistory = (1U << 14),
    kAudioUnitParameterFlag_MeterReadOnly = (1U << 15),
    /* Bits 16 to 18 hold one number, not separate flags, so mask first and then compare.
       DisplayCubed (3 << 16) contains the bits of both DisplaySquareRoot and DisplaySquared, and a
       plain bit test would match all three. Bit 22 joins the mask for the logarithmic display,
       while bits 20 and 21 stay out because they have other meanings. */
    kAudioUnitParameterFlag_DisplayMask = (7U << 16) | (1U << 22),
    kAudioUnitParameterFlag_DisplaySquareRoot = (1U << 16),
    kAudioUnitParameterFlag_DisplaySquared = (2U << 16),
    kAudioUnitParameterFlag_DisplayCubed = (3U << 16),
    kAudioUnitParameterFlag_DisplayCubeRoot = (4U << 16),
    kAudioUnitParameterFlag_DisplayExponential = (5U << 16),
    kAudioUnitParameterFlag_HasClump = (1U << 20),
    kAudioUnitParameterFlag_ValuesHaveStrings = (1U << 21),
    kAudioUnitParameterFlag_DisplayLogarithmic = (1U << 22),
    kAudioUnitParameterFlag_IsHighResolution = (1U << 23),
    kAudioUnitParameterFlag_NonRealTime = (1U << 24),
    kAudioUnitParameterFlag_CanRamp = (1U << 25),
    kAudioUnitParameterFlag_ExpertMode = (1U << 26),
    kAudioUnitParameterFlag_HasCFNameString = (1U << 27),
    kAudioUnitParameterFlag_IsGlobalMeta = (1U << 28),
    kAudioUnitParameterFlag_IsElementMeta = (1U << 29),
    kAudioUnitParameterFlag_IsReadable = (1U << 30)
};
/* Bit 31 does not fit a C enumerator. */
#define kAudioUnitParameterFlag_IsWritable ((AudioUnitParameterOptions)0x80000000U)

/* cfNameString is valid when HasCFNameString is set; with CFNameRelease the host releases it
   (and unitName, for CustomUnit). */
struct AudioUnitParameterInfo {
    /* Room for 51 bytes and the terminating zero; a longer name is complete only in cfNameString. */
    char name[52];
    CFStringRef unitName;
    /* Meaningful only when HasClump is set in flags. */
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};
typedef struct AudioUnitParameterInfo AudioUnitParameterInfo;

enum { kAudioUnitClumpID_System = 0 };

/* Goes into inDesiredLength, which is signed for this reason, to ask for the name unshortened. */
enum { kAudioUnitParameterName_Full = -1 };

/* The host fills in the ID and the wanted length, and the unit answers in outName. For
   ParameterClumpName, inID holds a clump ID instead of a parameter ID. */
struct AudioUnitParameterNameInfo {
    AudioUnitParameterID inID;
    SInt32 inDesiredLength;
    CFStringRef outName;
};
typedef struct AudioUnitParameterNameInfo AudioUnitParameterNameInfo;
typedef struct AudioUnitParameterNameInfo AudioUnitParameterIDName;

/* How often a parameter's value is updated and for how long the host should keep its history
   (kAudioUnitProperty_ParameterHistoryInfo, element = parameter ID). */
struct AudioUnitParameterHistoryInfo {
    /* Together with the duration this sizes the host's history: 30 updates per second over 2
       seconds make 60 values. */
    Float32 updatesPerSecond;
    Float32 historyDurationInSeconds;
};
typedef struct AudioUnitParameterHistoryInfo AudioUnitParameterHistoryInfo;

struct AudioUnitParameterStringFromValue {
    AudioUnitParameterID inParamID;
    /* A pointer, so that null can ask for the text of the current value. */
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
};
typedef struct AudioUnitParameterStringFromValue AudioUnitParameterStringFromValue;

/* The reverse of AudioUnitParameterStringFromValue: the host supplies the string and the unit
   writes outValue. */
struct AudioUnitParameterValueFromString {
    AudioUnitParameterID inParamID;
    CFStringRef inString;
    AudioUnitParameterValue outValue;
};
typedef struct AudioUnitParameterValueFromString AudioUnitParameterValueFromString;

/* One entry in a meta parameter's list of the parameters it changes, which tells the host what
   else to refresh. */
struct AUDependentParameter {
    AudioUnitScope mScope;
    AudioUnitParameterID mParameterID;
};
typedef struct AUDependentParameter AUDependentParameter;

/* The host fills in mFrequency and the unit writes the matching mMagnitude into the same array. */
struct AudioUnitFrequencyResponseBin {
    Float64 mFrequency;
    Float64 mMagnitude;
};
typedef struct AudioUnitFrequencyResponseBin AudioUnitFrequencyResponseBin;

/* The length of the response array: 1024 bins of 16 bytes make 16384 bytes. */
enum { kNumberOfResponseFrequencies = 1024 };

struct AUInputSamplesInOutputCallbackStruct {
    AUInputSamplesInOutputCallback inputToOutputCallback;
    void* userData;
};
typedef struct AUInputSamplesInOutputCallbackStruct AUInputSamplesInOutputCallbackStruct;

struct AUHostVersionIdentifier {
    CFStringRef hostName;
    /* Packed as 0xMMMMmmDD, so version 1.2.3 is 0x00010203. */
    UInt32 hostVersion;
};
typedef struct AUHostVersionIdentifier AUHostVersionIdentifier;

#ifdef __cplusplus
}
#endif
