// Every status the SDK answers for a refused call, one row per situation.

#include "GainUnit.h"
#include "StandInOnly.h"

#include <CoreFoundation/CFRef.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// One refused call. The test builds a unit, initializes it if the row asks, runs `call` and
// compares the status. Rows are filled by position, so a field inserted in the middle would shift
// the values of all of them; the defaults at the end let a row stop after `expected`.
struct ErrorCase {
    // Also the source of the test's name, so two rows must still differ once everything but
    // letters and digits has become an underscore.
    const char* name;
    bool initialized;
    // May prepare the unit first; only the status it returns is compared.
    std::function<OSStatus(GainUnit&)> call;
    OSStatus expected;
    // Handed to the unit's constructor. A row that gives a reason below has to spell out `true`
    // here to reach the later fields.
    bool withInput = true;
    // Set for a refusal of the stand-in's own, with the reason, and the first version of
    // Apple's SDK that refuses the same way.
    const char* standInOnly = nullptr;
    // Used only together with a reason; a row that names no version keeps the default.
    int sameOnAppleFrom = StandInReason::kNoAppleVersion;
};

// The size follows from the type of `value` unless a row states another. UInt16{512} therefore
// sends 2 bytes, while a stream format passed with 35 sends one byte less than the record has.
template <class T>
OSStatus setProperty(GainUnit& g, AudioUnitPropertyID id, AudioUnitScope scope,
                     AudioUnitElement element, const T& value, UInt32 size = sizeof(T)) {
    return AudioUnitSetProperty(g.unit(), id, scope, element, &value, size);
}

// Asks about the property without reading its value; the size and writability that come back are
// dropped. Property 9999 is asked with elements 0 and 7 and must answer the same, so an unknown
// property is reported ahead of a missing element.
OSStatus getInfo(GainUnit& g, AudioUnitPropertyID id, AudioUnitScope scope,
                 AudioUnitElement element) {
    UInt32 size = 0;
    Boolean writable = false;
    return AudioUnitGetPropertyInfo(g.unit(), id, scope, element, &size, &writable);
}

// Offers the full 8 bytes on element 0, so a refusal comes from the property or its scope, not
// from the size.
OSStatus getFloat64(GainUnit& g, AudioUnitPropertyID id, AudioUnitScope scope) {
    Float64 value = 0;
    UInt32 size = sizeof value;
    return AudioUnitGetProperty(g.unit(), id, scope, 0, &value, &size);
}

// The slice length and the room in each buffer are separate, so one can be wrong alone: 64 frames
// into 63 is a buffer fault, while 1157 into 1157 leaves only the slice length to refuse.
OSStatus renderInto(GainUnit& g, UInt32 buffers, UInt32 frames, UInt32 bufferFrames) {
    TestBufferList out(buffers, bufferFrames);
    return g.render(frames, out.get());
}

// Starts from two-channel float at 48 kHz and lets the row alter it, so a refusal traces back to
// the fields that row touches. A row should keep the dependent byte counts consistent with its
// change.
AudioStreamBasicDescription
formatWith(const std::function<void(AudioStreamBasicDescription&)>& change) {
    AudioStreamBasicDescription format = GainUnit::floatFormat(2, 48000.0);
    change(format);
    return format;
}

// Element 0 of the output scope; a row that needs another element or scope calls setProperty
// itself.
OSStatus setOutputFormat(GainUnit& g, const AudioStreamBasicDescription& format) {
    return setProperty(g, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format);
}

// The event is zeroed first, so no field is left undefined. The defaults place it on the global
// scope, element 0, at the first frame of the slice; a row can still overwrite a field afterwards.
AudioUnitParameterEvent immediate(AudioUnitParameterID id, float value, UInt32 offset = 0,
                                  AudioUnitScope scope = kAudioUnitScope_Global,
                                  AudioUnitElement element = 0) {
    AudioUnitParameterEvent event{};
    event.scope = scope;
    event.element = element;
    event.parameter = id;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.bufferOffset = offset;
    event.eventValues.immediate.value = value;
    return event;
}

// NaN compares false with every bound, so a check written as "below the minimum or above the
// maximum" lets it through; it needs a row of its own beside infinity.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Built once, on first use, and shared from then on. The test body and the naming function both
// look rows up by position, and the size sets how many tests exist, so adding a row here is all a
// new case needs.
const std::vector<ErrorCase>& errorCases() {
    static const std::vector<ErrorCase> cases = {
        // Rendering.
        {"render uninitialized", false, [](GainUnit& g) { return renderInto(g, 2, 64, 64); },
         kAudioUnitErr_Uninitialized},
        {"render more than the maximum frames", true,
         [](GainUnit& g) { return renderInto(g, 2, 1157, 1157); },
         kAudioUnitErr_TooManyFramesToProcess},
        {"render into too few buffers", true, [](GainUnit& g) { return renderInto(g, 1, 64, 64); },
         kAudio_ParamError},
        {"render into too many buffers", true, [](GainUnit& g) { return renderInto(g, 3, 64, 64); },
         kAudio_ParamError},
        {"render into a buffer that is too small", true,
         [](GainUnit& g) { return renderInto(g, 2, 64, 63); }, kAudio_ParamError},
        {"render a bus that does not exist", true,
         [](GainUnit& g) {
             // Calls AudioUnitRender directly because renderInto takes no bus. The two buffers of
             // 64 frames fit the request, which leaves bus 1 as the only fault.
             TestBufferList out(2, 64);
             AudioTimeStamp time{};
             AudioUnitRenderActionFlags flags = 0;
             return AudioUnitRender(g.unit(), &flags, &time, 1, 64, out.get());
         },
         kAudioUnitErr_InvalidElement, true, StandInReason::kRenderStatusKept, 10400},
        {"render without a time stamp", true,
         [](GainUnit& g) {
             // Everything but the time stamp is valid, so the null pointer alone must bring the
             // parameter error.
             TestBufferList out(2, 64);
             AudioUnitRenderActionFlags flags = 0;
             return AudioUnitRender(g.unit(), &flags, nullptr, 0, 64, out.get());
         },
         kAudio_ParamError},
        {"render without an input", true, [](GainUnit& g) { return renderInto(g, 2, 64, 64); },
         kAudioUnitErr_NoConnection, false},
        // Parameters.
        {"get an unknown parameter", false,
         [](GainUnit& g) {
             // Parameter 3 is not one the unit has; reading it, setting it and asking for its info
             // must all answer with the same status.
             AudioUnitParameterValue value = 0;
             return AudioUnitGetParameter(g.unit(), 3, kAudioUnitScope_Global, 0, &value);
         },
         kAudioUnitErr_InvalidParameter},
        {"set an unknown parameter", false, [](GainUnit& g) { return g.setParameter(3, 1.0f); },
         kAudioUnitErr_InvalidParameter},
        {"set a parameter on the input scope", false,
         [](GainUnit& g) {
             // The input scope is a real one, so the parameter is what gets reported. Scope 9 in
             // the next row is no scope at all and is reported as such.
             return AudioUnitSetParameter(g.unit(), 0, kAudioUnitScope_Input, 0, 1.0f, 0);
         },
         kAudioUnitErr_InvalidParameter, true, StandInReason::kDeclaredParametersOnly},
        {"set a parameter in an invalid scope", false,
         [](GainUnit& g) { return AudioUnitSetParameter(g.unit(), 0, 9, 0, 1.0f, 0); },
         kAudioUnitErr_InvalidScope},
        {"set a parameter of a missing element", false,
         [](GainUnit& g) {
             // The global scope exists but has no element 1, so the element is reported and not
             // the parameter.
             return AudioUnitSetParameter(g.unit(), 0, kAudioUnitScope_Global, 1, 1.0f, 0);
         },
         kAudioUnitErr_InvalidElement},
        {"set a NaN", false, [](GainUnit& g) { return g.setParameter(GainUnit::kGain, kNaN); },
         kAudioUnitErr_InvalidParameterValue},
        {"set an infinity", false,
         [](GainUnit& g) { return g.setParameter(GainUnit::kGain, -kInfinity); },
         kAudioUnitErr_InvalidParameterValue},
        {"get a parameter without an out value", false,
         [](GainUnit& g) {
             // The same parameter, scope and element as a valid read; only the place for the
             // result is null.
             return AudioUnitGetParameter(g.unit(), 0, kAudioUnitScope_Global, 0, nullptr);
         },
         kAudio_ParamError},
        {"schedule an unknown parameter", true,
         [](GainUnit& g) {
             // A well-formed event apart from its ID, which must be refused when it is scheduled,
             // not at a later render.
             const AudioUnitParameterEvent event = immediate(7, 1.0f);
             return AudioUnitScheduleParameters(g.unit(), &event, 1);
         },
         kAudioUnitErr_InvalidParameter, true, StandInReason::kScheduledEventsChecked},
        {"schedule a NaN", true,
         [](GainUnit& g) {
             // Scheduling has to answer a NaN just as setting it directly does, or the queue would
             // be a way round that check.
             const AudioUnitParameterEvent event = immediate(GainUnit::kGain, kNaN);
             return AudioUnitScheduleParameters(g.unit(), &event, 1);
         },
         kAudioUnitErr_InvalidParameterValue},
        {"schedule an unknown event type", true,
         [](GainUnit& g) {
             AudioUnitParameterEvent event = immediate(GainUnit::kGain, 1.0f);
             // Replaces the type that immediate() filled in with one that is neither immediate nor
             // ramped.
             event.eventType = 3;
             return AudioUnitScheduleParameters(g.unit(), &event, 1);
         },
         kAudio_ParamError, true, StandInReason::kScheduledEventsChecked},
        {"schedule more events than the queue holds", true,
         [](GainUnit& g) {
             // 257 copies of one valid event, so nothing but their number can be refused. The
             // count passed below must match the vector's size.
             const std::vector<AudioUnitParameterEvent> events(257,
                                                               immediate(GainUnit::kGain, 2.0f));
             return AudioUnitScheduleParameters(g.unit(), events.data(), 257);
         },
         kAudioUnitErr_CannotDoInCurrentContext, true, StandInReason::kFixedEventQueue},
        // Formats and initialization.
        {"interleaved stereo", false,
         [](GainUnit& g) {
             return setOutputFormat(g, formatWith([](AudioStreamBasicDescription& f) {
                                        // Assigning the flags, instead of adding to them, drops
                                        // the non-interleaved bit. A frame then holds both
                                        // channels: 2 x 4 bytes = 8.
                                        f.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
                                        f.mBytesPerFrame = f.mBytesPerPacket = 8;
                                    }));
         },
         kAudioUnitErr_FormatNotSupported},
        {"16-bit integers", false,
         [](GainUnit& g) {
             return setOutputFormat(g, formatWith([](AudioStreamBasicDescription& f) {
                                        // Non-interleaved, so a frame in one buffer is a single
                                        // 16-bit sample and both byte counts are 2. The format is
                                        // consistent in itself and is refused for its sample type.
                                        f.mFormatFlags = kAudioFormatFlagIsSignedInteger |
                                                         kAudioFormatFlagIsPacked |
                                                         kAudioFormatFlagIsNonInterleaved;
                                        f.mBitsPerChannel = 16;
                                        f.mBytesPerFrame = f.mBytesPerPacket = 2;
                                    }));
         },
         kAudioUnitErr_FormatNotSupported},
        {"big-endian floats", false,
         [](GainUnit& g) {
             return setOutputFormat(g, formatWith([](AudioStreamBasicDescription& f) {
                                        // Adds the bit and keeps the other flags, so byte order is
                                        // the only difference.
                                        f.mFormatFlags |= kAudioFormatFlagIsBigEndian;
                                    }));
         },
         kAudioUnitErr_FormatNotSupported},
        {"two frames per packet", false,
         [](GainUnit& g) {
             return setOutputFormat(g, formatWith([](AudioStreamBasicDescription& f) {
                                        // Two frames of 4 bytes make the packet 8 bytes. With the
                                        // byte count adjusted, the refusal is about the frames per
                                        // packet and not about sizes that disagree.
                                        f.mFramesPerPacket = 2;
                                        f.mBytesPerPacket = 8;
                                    }));
         },
         kAudioUnitErr_FormatNotSupported},
        {"not linear PCM", false,
         [](GainUnit& g) {
             return setOutputFormat(g, formatWith([](AudioStreamBasicDescription& f) {
                                        // The PCM fields stay as they were, so the format ID alone
                                        // decides.
                                        f.mFormatID = kAudioFormatMPEG4AAC;
                                    }));
         },
         kAudioUnitErr_FormatNotSupported},
        {"no channels", false,
         [](GainUnit& g) {
             // The other fields stay valid, so a zero channel count has to be caught for itself.
             return setOutputFormat(
                 g, formatWith([](AudioStreamBasicDescription& f) { f.mChannelsPerFrame = 0; }));
         },
         kAudioUnitErr_FormatNotSupported},
        {"a sample rate of 3 MHz", false,
         [](GainUnit& g) {
             // Finite and positive, so a check that only asks for a rate above zero would accept
             // it; this row needs an upper bound.
             return setOutputFormat(
                 g, formatWith([](AudioStreamBasicDescription& f) { f.mSampleRate = 3.0e6; }));
         },
         kAudioUnitErr_FormatNotSupported},
        {"a NaN sample rate", false,
         [](GainUnit& g) {
             // Goes through the sample rate property instead of a whole format, yet the status
             // expected is still the one for formats.
             return setProperty(g, kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 0,
                                std::numeric_limits<Float64>::quiet_NaN());
         },
         kAudioUnitErr_FormatNotSupported, true, StandInReason::kNaNSampleRate},
        {"initialize one channel in, two out", false,
         [](GainUnit& g) {
             // The output keeps its two channels, so the mismatch shows only once Initialize sees
             // both sides. The status of this call is dropped, but if it failed the unit would
             // stay two in, two out, which does initialize, and the row would fail.
             setProperty(g, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                         GainUnit::floatFormat(1, 48000.0));
             return AudioUnitInitialize(g.unit());
         },
         kAudioUnitErr_FormatNotSupported},
        {"initialize three channels", false,
         [](GainUnit& g) {
             // Sets both sides to three channels so that they agree; what is refused is then the
             // count itself and not a mismatch as in the row above.
             for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
                 setProperty(g, kAudioUnitProperty_StreamFormat, scope, 0,
                             GainUnit::floatFormat(3, 48000.0));
             }
             return AudioUnitInitialize(g.unit());
         },
         kAudioUnitErr_FormatNotSupported},
        {"a different format while initialized", true,
         [](GainUnit& g) { return setOutputFormat(g, GainUnit::floatFormat(1, 48000.0)); },
         kAudioUnitErr_PropertyNotWritable},
        {"a different sample rate while initialized", true,
         [](GainUnit& g) {
             // The unit was built at 48000, so 44100 is a real change. The Float64 type matters,
             // since it sets the 8 bytes sent.
             return setProperty(g, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0,
                                Float64{44100.0});
         },
         kAudioUnitErr_PropertyNotWritable},
        {"a stream format shorter than 36 bytes", false,
         [](GainUnit& g) {
             // The contents are a valid stereo format; only the stated size is one byte short.
             return setProperty(g, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                                GainUnit::floatFormat(2, 48000.0), 35);
         },
         kAudioUnitErr_InvalidPropertyValue},
        {"the format of a missing output", false,
         [](GainUnit& g) {
             // Valid format and size; output element 1 is what does not exist.
             return setProperty(g, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 1,
                                GainUnit::floatFormat(2, 48000.0));
         },
         kAudioUnitErr_InvalidElement},
        // The group scope is a scope, without elements in an effect.
        {"a stream format in the group scope", false,
         [](GainUnit& g) {
             return getInfo(g, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Group, 0);
         },
         kAudioUnitErr_InvalidElement},
        {"a stream format in the part scope", false,
         [](GainUnit& g) {
             // Unlike the group scope, this one is refused as a scope, so the two rows expect
             // different statuses.
             return getInfo(g, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Part, 0);
         },
         kAudioUnitErr_InvalidScope},
        {"setting a stream format in the group scope", false,
         [](GainUnit& g) {
             // Writing must answer the same as asking for the info, although the format itself is
             // valid.
             return setProperty(g, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Group, 0,
                                GainUnit::floatFormat(2, 48000.0));
         },
         kAudioUnitErr_InvalidElement},
        {"maximum frames while initialized", true,
         [](GainUnit& g) {
             // This property has its own status while initialized; the format and the sample rate
             // answer that they are not writable.
             return g.setUInt32Property(kAudioUnitProperty_MaximumFramesPerSlice, 4096);
         },
         kAudioUnitErr_Initialized},
        {"the info of maximum frames in the input scope", false,
         [](GainUnit& g) {
             // The property lives on the global scope only, and even a question about its size is
             // refused elsewhere.
             return getInfo(g, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Input, 0);
         },
         kAudioUnitErr_InvalidScope},
        {"maximum frames of the wrong size", false,
         [](GainUnit& g) {
             // 512 is a reasonable maximum, but as a UInt16 it arrives as 2 bytes where the
             // property takes 4.
             return setProperty(g, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                                0, UInt16{512});
         },
         kAudioUnitErr_InvalidPropertyValue},
        // Other properties.
        {"an unknown property", false,
         [](GainUnit& g) { return getInfo(g, 9999, kAudioUnitScope_Global, 0); },
         kAudioUnitErr_InvalidProperty},
        {"an unknown property, whatever the element", false,
         [](GainUnit& g) { return getInfo(g, 9999, kAudioUnitScope_Global, 7); },
         kAudioUnitErr_InvalidProperty},
        {"the Cocoa view of the base", false,
         [](GainUnit& g) {
             // The base offers no view, so the property counts as unknown and not as present but
             // empty.
             return getInfo(g, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0);
         },
         kAudioUnitErr_InvalidProperty},
        {"host callbacks in the output scope", false,
         [](GainUnit& g) {
             // The record is zeroed, with no callbacks in it; the scope is the fault here.
             const HostCallbackInfo info{};
             return setProperty(g, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Output, 0,
                                info);
         },
         kAudioUnitErr_InvalidScope},
        {"a context name in the input scope", false,
         [](GainUnit& g) {
             // The value of the property is the string reference itself, so setProperty sends the
             // address of `name` and the size of a pointer.
             const CFStringRef name = CFSTR("Track");
             return setProperty(g, kAudioUnitProperty_ContextName, kAudioUnitScope_Input, 0, name);
         },
         kAudioUnitErr_InvalidScope},
        {"a context name before one is set", false,
         [](GainUnit& g) {
             // The property exists but holds nothing on a new unit, which is a different answer
             // from an unknown property.
             CFStringRef name = nullptr;
             UInt32 size = sizeof name;
             return AudioUnitGetProperty(g.unit(), kAudioUnitProperty_ContextName,
                                         kAudioUnitScope_Global, 0, &name, &size);
         },
         kAudioUnitErr_PropertyNotInUse},
        {"a context name that is not a string", false,
         [](GainUnit& g) {
             const SInt32 five = 5;
             // CFRef adopts the reference that Create returned, so the number is released when the
             // lambda ends, after the call has used it.
             const CFRef number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &five),
                                kCFAdopt);
             // A plain reference is copied out because setProperty sends the bytes of its
             // argument, which should be the pointer and not the wrapper.
             const CFTypeRef value = number.get();
             return setProperty(g, kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0,
                                value);
         },
         kAudioUnitErr_InvalidPropertyValue, true, StandInReason::kNamesAreStrings},
        {"parameter history of the base", false,
         [](GainUnit& g) {
             // The parameter ID travels in the element argument. The record and size are right, so
             // the status says only that the base has no such property.
             AudioUnitParameterHistoryInfo info{};
             UInt32 size = sizeof info;
             return AudioUnitGetProperty(g.unit(), kAudioUnitProperty_ParameterHistoryInfo,
                                         kAudioUnitScope_Global, GainUnit::kGain, &info, &size);
         },
         kAudioUnitErr_InvalidProperty},
        {"tail time", false,
         [](GainUnit& g) {
             // Asked on the right scope, so the status means the property is not there at all; the
             // latency further down exists and is refused for its scope.
             return getFloat64(g, kAudioUnitProperty_TailTime, kAudioUnitScope_Global);
         },
         kAudioUnitErr_InvalidProperty},
        {"factory presets", false,
         [](GainUnit& g) {
             return getInfo(g, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0);
         },
         kAudioUnitErr_InvalidProperty},
        {"writing the latency", false,
         [](GainUnit& g) {
             // A write to the latency is answered as if the property were unknown, whereas the
             // element count in the next row is known but not writable.
             return setProperty(g, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0,
                                Float64{1});
         },
         kAudioUnitErr_InvalidProperty},
        {"writing the element count", false,
         [](GainUnit& g) {
             return setProperty(g, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0,
                                UInt32{2});
         },
         kAudioUnitErr_PropertyNotWritable},
        {"latency in the output scope", false,
         [](GainUnit& g) {
             // The latency can be read on the global scope, so here the scope is reported.
             return getFloat64(g, kAudioUnitProperty_Latency, kAudioUnitScope_Output);
         },
         kAudioUnitErr_InvalidScope},
        // Bypass belongs to the global scope: elsewhere it is an unknown property.
        {"bypass in the output scope", false,
         [](GainUnit& g) {
             // The value has the proper 4 bytes, which leaves the scope as the only thing wrong.
             return setProperty(g, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Output, 0,
                                UInt32{1});
         },
         kAudioUnitErr_InvalidProperty},
        {"bypass shorter than a word", false,
         [](GainUnit& g) {
             // 2 bytes instead of 4, on the scope where bypass does exist, so this time the size
             // is reported.
             return setProperty(g, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                UInt16{1});
         },
         kAudioUnitErr_InvalidPropertyValue},
        {"in-place processing of the wrong size", false,
         [](GainUnit& g) {
             // 8 bytes instead of 4: a value that is too long is refused with the same status as
             // one that is too short.
             return setProperty(g, kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0,
                                UInt64{1});
         },
         kAudioUnitErr_InvalidPropertyValue, true, StandInReason::kInPlaceSizeChecked, 10400},
        {"parameter info of an unknown ID", false,
         [](GainUnit& g) {
             // Here too the element argument carries a parameter ID, so 3 must be reported as an
             // unknown parameter and not as a missing element.
             AudioUnitParameterInfo info{};
             UInt32 size = sizeof info;
             return AudioUnitGetProperty(g.unit(), kAudioUnitProperty_ParameterInfo,
                                         kAudioUnitScope_Global, 3, &info, &size);
         },
         kAudioUnitErr_InvalidParameter},
        {"an element count of an invalid scope", false,
         [](GainUnit& g) {
             // The scope is the very thing being counted, so an invalid one has no count, not a
             // count of 0.
             UInt32 count = 0;
             UInt32 size = sizeof count;
             return AudioUnitGetProperty(g.unit(), kAudioUnitProperty_ElementCount, 9, 0, &count,
                                         &size);
         },
         kAudioUnitErr_InvalidScope},
        {"the name of a missing element", false,
         [](GainUnit& g) {
             // The input has element 0 only. The next row asks for an element that exists but has
             // no name, and gets a different status.
             return getInfo(g, kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 1);
         },
         kAudioUnitErr_InvalidElement},
        {"the name of an unnamed element", false,
         [](GainUnit& g) {
             CFStringRef name = nullptr;
             UInt32 size = sizeof name;
             return AudioUnitGetProperty(g.unit(), kAudioUnitProperty_ElementName,
                                         kAudioUnitScope_Global, 0, &name, &size);
         },
         kAudioUnitErr_PropertyNotInUse},
        {"a render callback of the wrong size", false,
         [](GainUnit& g) {
             // The record is a function pointer and a context pointer, 16 bytes on a 64-bit
             // system; 8 would cover the function alone.
             const AURenderCallbackStruct callback{};
             return setProperty(g, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                                callback, 8);
         },
         kAudioUnitErr_InvalidPropertyValue},
        {"removing a property value", false,
         [](GainUnit& g) {
             // Null data with size 0 is a request to remove the value. The next two rows have just
             // one of the pair, null data or no bytes, and those are parameter errors instead.
             return AudioUnitSetProperty(g.unit(), kAudioUnitProperty_ElementName,
                                         kAudioUnitScope_Global, 0, nullptr, 0);
         },
         kAudioUnitErr_InvalidPropertyValue},
        {"a property value without data", false,
         [](GainUnit& g) {
             return AudioUnitSetProperty(g.unit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                         kAudioUnitScope_Global, 0, nullptr, 4);
         },
         kAudio_ParamError},
        {"a property value of no bytes", false,
         [](GainUnit& g) {
             // The data pointer is valid, so the zero size alone must be noticed.
             const UInt32 frames = 512;
             return AudioUnitSetProperty(g.unit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                         kAudioUnitScope_Global, 0, &frames, 0);
         },
         kAudio_ParamError},
        // A maximum bounds what Initialize allocates.
        {"a maximum of no frames", false,
         [](GainUnit& g) {
             // The lower edge of the permitted range: a unit with no frames per slice could render
             // nothing.
             return g.setUInt32Property(kAudioUnitProperty_MaximumFramesPerSlice, 0);
         },
         kAudioUnitErr_InvalidPropertyValue, true, StandInReason::kBoundedMaximumFrames},
        {"a maximum one frame above the limit", false,
         [](GainUnit& g) {
             // One above 65536, so a limit that is off by one shows up here.
             return g.setUInt32Property(kAudioUnitProperty_MaximumFramesPerSlice, 65537);
         },
         kAudioUnitErr_InvalidPropertyValue, true, StandInReason::kBoundedMaximumFrames},
        {"a maximum of 2^30 frames", false,
         [](GainUnit& g) {
             // At 4 bytes a sample, 2^30 frames come to 2^32 bytes for one channel, which wraps to
             // 0 in a 32-bit size.
             return g.setUInt32Property(kAudioUnitProperty_MaximumFramesPerSlice, 1u << 30);
         },
         kAudioUnitErr_InvalidPropertyValue, true, StandInReason::kBoundedMaximumFrames},
        {"a property read without a size", false,
         [](GainUnit& g) {
             // Without a size the call cannot know how much room `frames` has, so it must refuse
             // before writing.
             UInt32 frames = 0;
             return AudioUnitGetProperty(g.unit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                         kAudioUnitScope_Global, 0, &frames, nullptr);
         },
         kAudio_ParamError},
        {"a property read into zero bytes", false,
         [](GainUnit& g) {
             UInt32 frames = 0;
             // The size is given but leaves no room; the answer is the same as for no size at all.
             UInt32 size = 0;
             return AudioUnitGetProperty(g.unit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                         kAudioUnitScope_Global, 0, &frames, &size);
         },
         kAudio_ParamError},
        {"a factory preset the unit does not have", false,
         [](GainUnit& g) {
             // Numbers from 0 up mean factory presets and negative ones the user's, so this asks
             // for a factory preset from a unit without any.
             return setProperty(g, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                AUPreset{0, CFSTR("Factory")});
         },
         kAudioUnitErr_InvalidProperty},
        {"a preset without a name", false,
         [](GainUnit& g) {
             // -1 marks a user preset, which needs no factory list, so the missing name is what
             // gets refused.
             return setProperty(g, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                AUPreset{-1, nullptr});
         },
         kAudioUnitErr_InvalidPropertyValue},
        {"a render notification without a proc", false,
         [](GainUnit& g) { return AudioUnitAddRenderNotify(g.unit(), nullptr, nullptr); },
         kAudio_ParamError},
    };
    return cases;
}

// The parameter is a position in errorCases(), not the row itself.
class ErrorTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ErrorTest, AnswersItsStatus) {
    const ErrorCase& c = errorCases()[GetParam()];
    // A null reason means the row is held to its status on either SDK, without going through the
    // macro.
    if (c.standInOnly != nullptr) {
        STAND_IN_AND_APPLE_FROM(c.sameOnAppleFrom, c.standInOnly);
    }
    // A new unit for every row, so a format or property set by one case cannot change the answer
    // of another.
    GainUnit gain(2, 48000.0, c.withInput);
    if (c.initialized) {
        // Stops here on failure; otherwise the call would run on an uninitialized unit and its
        // status would mislead.
        ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    }
    EXPECT_EQ(c.call(gain), c.expected);
}

// One test for each position from 0 up to, but not including, the number of rows.
INSTANTIATE_TEST_SUITE_P(Errors, ErrorTest, ::testing::Range<std::size_t>(0, errorCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // A copy, so the characters replaced below leave the table alone.
                             // "16-bit integers" becomes "16_bit_integers", a form gtest accepts
                             // as a test name.
                             std::string name = errorCases()[info.param].name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
