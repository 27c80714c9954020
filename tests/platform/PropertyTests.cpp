// The properties the SDK answers itself, read and written through the public C API.

#include "GainUnit.h"

#include <CoreFoundation/CFRef.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Borrows the string and copies it out as UTF-8, so CFString names can be compared as std::string.
// The 256 bytes include the terminating null: a name of up to 255 UTF-8 bytes fits, and a longer
// one fails the expectation. Releasing the string stays with the caller.
std::string text(CFStringRef string) {
    char buffer[256] = {};
    EXPECT_TRUE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8));
    return buffer;
}

// Reads a property whose whole value is one T. The size goes in as the capacity and comes back as
// the bytes written. The status is returned rather than asserted, so the same helper serves the
// tests that expect an error.
template <class T>
OSStatus get(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
             T& value) {
    UInt32 size = sizeof(T);
    const OSStatus status = AudioUnitGetProperty(unit, id, scope, element, &value, &size);
    // The size is compared only on success, where a shorter value would leave part of T unwritten.
    // It has to be an EXPECT: a fatal ASSERT returns void and does not compile in a function that
    // returns OSStatus.
    if (status == noErr) {
        EXPECT_EQ(size, sizeof(T));
    }
    return status;
}

// The type of the argument decides how many bytes the unit is given: UInt32{512} sends 4,
// UInt64{1} sends 8. For a CFStringRef the data is the reference itself, not its characters, so
// the address of the reference is passed.
template <class T>
OSStatus set(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
             const T& value) {
    return AudioUnitSetProperty(unit, id, scope, element, &value, sizeof(T));
}

// A freshly opened instance with nothing set.
class FreshUnit : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use unit_
        // without checking it.
        ASSERT_EQ(AudioComponentInstanceNew(GainUnit::component(), &unit_), noErr);
    }
    // Runs after a test body that returned early from a failed ASSERT as well. Several tests end
    // with the unit still initialized and leave the rest to this call.
    void TearDown() override { AudioComponentInstanceDispose(unit_); }
    AudioUnit unit_ = nullptr;
};

// No property is set before the reads, so these values are what the unit holds straight after it
// is opened. Other tests here build on them, such as the 44100 Hz rate.
TEST_F(FreshUnit, StartsWithTheDocumentedDefaults) {
    for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        AudioStreamBasicDescription format{};
        ASSERT_EQ(get(unit_, kAudioUnitProperty_StreamFormat, scope, 0, format), noErr);
        EXPECT_EQ(format.mSampleRate, 44100.0);
        EXPECT_EQ(format.mFormatID, static_cast<UInt32>(kAudioFormatLinearPCM));
        EXPECT_EQ(format.mFormatFlags, static_cast<UInt32>(kAudioFormatFlagsNativeFloatPacked |
                                                           kAudioFormatFlagIsNonInterleaved));
        EXPECT_EQ(format.mChannelsPerFrame, 2u);
        // In a non-interleaved format the byte counts describe one channel, not the whole frame:
        // 32 bits make 4 bytes per frame even with two channels. With one frame per packet the
        // packet is 4 bytes too.
        EXPECT_EQ(format.mBytesPerFrame, 4u);
        EXPECT_EQ(format.mBytesPerPacket, 4u);
        EXPECT_EQ(format.mFramesPerPacket, 1u);
        EXPECT_EQ(format.mBitsPerChannel, 32u);
    }
    struct UIntCase {
        AudioUnitPropertyID id;
        AudioUnitScope scope;
        UInt32 expected;
    };
    // The plain 0 in the first four rows is the global scope. The group scope is expected to
    // answer with a count of 0 and noErr, not with an error.
    for (const UIntCase& c :
         {UIntCase{kAudioUnitProperty_MaximumFramesPerSlice, 0, 1156},
          UIntCase{kAudioUnitProperty_InPlaceProcessing, 0, 1},
          UIntCase{kAudioUnitProperty_BypassEffect, 0, 0},
          UIntCase{kAudioUnitProperty_LastRenderError, 0, 0},
          UIntCase{kAudioUnitProperty_ElementCount, kAudioUnitScope_Global, 1},
          UIntCase{kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 1},
          UIntCase{kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 1},
          UIntCase{kAudioUnitProperty_ElementCount, kAudioUnitScope_Group, 0}}) {
        SCOPED_TRACE(testing::Message() << "property " << c.id << " scope " << c.scope);
        // 0xDEAD is 57005, which no row expects, so a call that returns noErr without writing the
        // value is caught.
        UInt32 value = 0xDEAD;
        ASSERT_EQ(get(unit_, c.id, c.scope, 0, value), noErr);
        EXPECT_EQ(value, c.expected);
    }
    // Starts at -1 because the expected latency is 0: an untouched variable must not pass.
    Float64 latency = -1;
    ASSERT_EQ(get(unit_, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), noErr);
    EXPECT_EQ(latency, 0.0);
    Float64 rate = 0;
    ASSERT_EQ(get(unit_, kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate), noErr);
    EXPECT_EQ(rate, 44100.0);

    AUPreset preset{};
    ASSERT_EQ(get(unit_, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset),
              noErr);
    // The name comes back with a reference the reader has to release. kCFAdopt takes that
    // reference over without a further retain, so it is released once at the end of the test.
    const CFRef presetName(preset.presetName, kCFAdopt);
    // Negative preset numbers mean a user preset rather than a factory one.
    EXPECT_EQ(preset.presetNumber, -1);
    EXPECT_EQ(text(presetName.get()), "Untitled");

    // Room for two entries of two 16-bit counts, 8 bytes in all, the size that the property info
    // reports in the next test.
    AUChannelInfo channels[2] = {};
    UInt32 size = sizeof channels;
    ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioUnitProperty_SupportedNumChannels,
                                   kAudioUnitScope_Global, 0, channels, &size),
              noErr);
    // Checked fatally before the entries are read, because a shorter answer would leave the zeroes
    // of the initializer in the second one.
    ASSERT_EQ(size, sizeof channels);
    EXPECT_EQ(channels[0].inChannels, 1);
    EXPECT_EQ(channels[0].outChannels, 1);
    EXPECT_EQ(channels[1].inChannels, 2);
    EXPECT_EQ(channels[1].outChannels, 2);
}

TEST_F(FreshUnit, PropertyInfoReportsSizeAndWritability) {
    struct InfoCase {
        AudioUnitPropertyID id;
        AudioUnitScope scope;
        UInt32 size;
        bool writable;
    };
    // The sizes are those of a 64-bit build. A CFString or property list reference takes 8 bytes,
    // a render callback two pointers, and a connection a pointer plus two 32-bit bus numbers. A
    // preset is a 4-byte number, 4 bytes of padding and an 8-byte name reference. The parameter
    // list is 3 ids of 4 bytes in the global scope, and an empty list of 0 bytes, still with
    // noErr, in the input scope.
    const InfoCase cases[] = {
        {kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 8, true},
        {kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 16, true},
        {kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 16, true},
        {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 40, true},
        {kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 8, true},
        {kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 12, false},
        {kAudioUnitProperty_ParameterList, kAudioUnitScope_Input, 0, false},
        {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, sizeof(AudioUnitParameterInfo),
         false},
        {kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 4, false},
        {kAudioUnitProperty_Latency, kAudioUnitScope_Global, 8, false},
        {kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 8, false},
        {kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 4, true},
        {kAudioUnitProperty_LastRenderError, kAudioUnitScope_Global, 4, false},
        {kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 16, true},
        {kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 8, true},
        {kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 4, true},
        {kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 4, true},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "property " << c.id << " scope " << c.scope);
        UInt32 size = 0xDEAD;
        Boolean writable = 2;
        ASSERT_EQ(AudioUnitGetPropertyInfo(unit_, c.id, c.scope, 0, &size, &writable), noErr);
        EXPECT_EQ(size, c.size);
        // Boolean is an integer type, so it is reduced to zero or nonzero before it is compared
        // with a bool.
        EXPECT_EQ(writable != 0, c.writable);
    }
    // Both out pointers are optional.
    EXPECT_EQ(AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0,
                                       nullptr, nullptr),
              noErr);
}

// The size argument works in both directions: the capacity of the buffer on the way in, the number
// of bytes on the way out.
TEST_F(FreshUnit, GetPropertyHonoursTheCallersBufferSize) {
    // With a null buffer the call is a question about the size. The 0 passed in does not limit the
    // answer, which is the full 40 bytes.
    UInt32 size = 0;
    ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                   0, nullptr, &size),
              noErr);
    EXPECT_EQ(size, sizeof(AudioStreamBasicDescription));

    // A short buffer gets the leading bytes: here the sample rate.
    Float64 leading = 0;
    // Must be set again, since the call above left 40 in it and that would claim more room than
    // the 8-byte variable has. The sample rate is the first field of the format, so those 8 bytes
    // hold exactly that.
    size = sizeof leading;
    ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                   0, &leading, &size),
              noErr);
    // The short read succeeds and reports the 8 bytes copied, not the 40 of the full value.
    EXPECT_EQ(size, sizeof leading);
    EXPECT_EQ(leading, 44100.0);
}

TEST_F(FreshUnit, ParameterListAndInfoDescribeTheParameters) {
    // 99 is not an id of this unit, so a slot left unwritten shows up in the comparison with 0, 1
    // and 2.
    AudioUnitParameterID ids[3] = {99, 99, 99};
    UInt32 size = sizeof ids;
    ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global,
                                   0, ids, &size),
              noErr);
    ASSERT_EQ(size, sizeof ids);
    EXPECT_EQ(std::vector<AudioUnitParameterID>(ids, ids + 3),
              (std::vector<AudioUnitParameterID>{0, 1, 2}));

    AudioUnitParameterInfo info{};
    size = sizeof info;
    // For this property the element argument carries the parameter id, not a bus number.
    ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                   GainUnit::kGain, &info, &size),
              noErr);
    EXPECT_STREQ(info.name, "Gain");
    // Fatal, because the next line hands the reference to CFStringGetCString, which needs a real
    // string.
    ASSERT_NE(info.cfNameString, nullptr);
    EXPECT_EQ(text(info.cfNameString), "Gain");
    // The mask picks out two bits, so other flags of the parameter do not affect the result. Both
    // bits must be set: one says that the CFString name is present, the other that the reader has
    // to release it.
    EXPECT_EQ(info.flags &
                  (kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease),
              static_cast<UInt32>(kAudioUnitParameterFlag_HasCFNameString |
                                  kAudioUnitParameterFlag_CFNameRelease));
    EXPECT_EQ(info.unit, static_cast<UInt32>(kAudioUnitParameterUnit_LinearGain));
    EXPECT_EQ(info.maxValue, 4.0f);
    EXPECT_EQ(info.defaultValue, 1.0f);
    // A unit name belongs to parameters with a custom unit. This one uses the predefined linear
    // gain unit.
    EXPECT_EQ(info.unitName, nullptr);
    EXPECT_EQ(info.clumpID, 0u);
    // Does the release that the CFNameRelease flag asks for. The reference is adopted after its
    // last use above, and goes when the test ends.
    const CFRef name(info.cfNameString, kCFAdopt);
}

// The unit is expected to keep what it is given and leave the declared range to the host, through
// initialization and reset alike.
TEST_F(FreshUnit, ParametersAreStoredUnclampedAndSurviveTheLifecycle) {
    AudioUnitParameterValue value = 0;
    ASSERT_EQ(AudioUnitGetParameter(unit_, GainUnit::kGain, kAudioUnitScope_Global, 0, &value),
              noErr);
    EXPECT_EQ(value, 1.0f);
    // Far outside the 0..4 range it declares.
    ASSERT_EQ(AudioUnitSetParameter(unit_, GainUnit::kGain, kAudioUnitScope_Global, 0, 100.0f, 0),
              noErr);
    ASSERT_EQ(AudioUnitSetParameter(unit_, GainUnit::kOffset, kAudioUnitScope_Global, 0, -7.5f, 0),
              noErr);
    // Each of these four calls is a point where a unit could put its defaults back. The values are
    // read only after the last of them, so a loss at any step shows. 100 and -7.5 are exact in
    // binary, which allows a plain equality check.
    ASSERT_EQ(AudioUnitInitialize(unit_), noErr);
    ASSERT_EQ(AudioUnitReset(unit_, kAudioUnitScope_Global, 0), noErr);
    ASSERT_EQ(AudioUnitUninitialize(unit_), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit_), noErr);
    ASSERT_EQ(AudioUnitGetParameter(unit_, GainUnit::kGain, kAudioUnitScope_Global, 0, &value),
              noErr);
    EXPECT_EQ(value, 100.0f);
    ASSERT_EQ(AudioUnitGetParameter(unit_, GainUnit::kOffset, kAudioUnitScope_Global, 0, &value),
              noErr);
    EXPECT_EQ(value, -7.5f);
}

// 42 is neither a default nor a value set here, so the final check shows that neither failed call
// wrote to it.
TEST_F(FreshUnit, AFailedParameterReadLeavesTheValueAlone) {
    AudioUnitParameterValue value = 42.0f;
    // The ids run from 0 to 2, so 3 is the first one past the end, asked for in the right scope.
    EXPECT_EQ(AudioUnitGetParameter(unit_, 3, kAudioUnitScope_Global, 0, &value),
              kAudioUnitErr_InvalidParameter);
    // The opposite case: id 0 exists, but in the global scope and not in the output scope. Both
    // mistakes give the same error.
    EXPECT_EQ(AudioUnitGetParameter(unit_, 0, kAudioUnitScope_Output, 0, &value),
              kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(value, 42.0f);
}

TEST_F(FreshUnit, SampleRateAndFormatsAreSetPerScope) {
    const Float64 rate = 96000.0;
    // Only the output is changed. The three reads that follow tell where the new rate shows.
    ASSERT_EQ(set(unit_, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, rate), noErr);
    AudioStreamBasicDescription format{};
    ASSERT_EQ(get(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format),
              noErr);
    EXPECT_EQ(format.mSampleRate, rate);
    // The global scope answers with the output format: 96000, while the input read below still
    // gives 44100.
    ASSERT_EQ(get(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Global, 0, format),
              noErr);
    EXPECT_EQ(format.mSampleRate, rate);
    ASSERT_EQ(get(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format), noErr);
    EXPECT_EQ(format.mSampleRate, 44100.0);

    // 32-bit floats in 4-byte words are packed whatever the flags say.
    AudioStreamBasicDescription unflagged = GainUnit::floatFormat(2, 48000.0);
    // The complement is taken of a UInt32, so it has the width of the flags field and clears just
    // the packed bit.
    unflagged.mFormatFlags &= ~UInt32{kAudioFormatFlagIsPacked};
    EXPECT_EQ(set(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, unflagged),
              noErr);

    // Mono may be interleaved; a format without its trailing reserved word is accepted.
    AudioStreamBasicDescription mono = GainUnit::floatFormat(1, 22050.0);
    // These flags lack the non-interleaved bit. With a single channel both layouts are the same in
    // memory, 4 bytes per frame, so the remaining fields from floatFormat still fit.
    mono.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
    // Called directly because the set helper would pass the full 40 bytes. The offset of the
    // reserved word is 36: an 8-byte rate and seven 4-byte fields.
    ASSERT_EQ(AudioUnitSetProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                                   &mono, offsetof(AudioStreamBasicDescription, mReserved)),
              noErr);
    ASSERT_EQ(get(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format), noErr);
    EXPECT_EQ(format.mChannelsPerFrame, 1u);
    EXPECT_EQ(format.mSampleRate, 22050.0);

    // The same format is accepted while initialized, where a different one is not.
    ASSERT_EQ(set(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                  GainUnit::floatFormat(1, 22050.0)),
              noErr);
    // Both scopes are mono by now, which matches the 1-in, 1-out pair the unit reports. The output
    // was changed before this call because a mono input with a stereo output is not among its
    // pairs.
    ASSERT_EQ(AudioUnitInitialize(unit_), noErr);
    EXPECT_EQ(set(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                  GainUnit::floatFormat(1, 22050.0)),
              noErr);
    // Starts as true, so the expectation below holds only if the call writes the flag. Once the
    // unit is initialized the format is reported as not writable, although setting the same format
    // again has just succeeded.
    Boolean writable = true;
    ASSERT_EQ(AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_StreamFormat,
                                       kAudioUnitScope_Output, 0, nullptr, &writable),
              noErr);
    EXPECT_FALSE(writable);
}

TEST_F(FreshUnit, MaximumFramesChangeOnlyWhileUninitialized) {
    // Gives the limit a value other than 256 first, so that the set through the input scope makes
    // a visible change.
    ASSERT_EQ(set(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                  UInt32{512}),
              noErr);
    // A set does not look at the scope; the property's info does.
    ASSERT_EQ(
        set(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Input, 0, UInt32{256}),
        noErr);
    UInt32 frames = 0;
    ASSERT_EQ(
        get(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
        noErr);
    EXPECT_EQ(frames, 256u);
    // Back to 512, the value that the first refused set below repeats.
    ASSERT_EQ(set(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                  UInt32{512}),
              noErr);
    // While initialized, even the value it has is refused.
    ASSERT_EQ(AudioUnitInitialize(unit_), noErr);
    EXPECT_EQ(set(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                  UInt32{512}),
              kAudioUnitErr_Initialized);
    EXPECT_EQ(set(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                  UInt32{4096}),
              kAudioUnitErr_Initialized);
    // Neither refused set left a trace: the limit is still the 512 from before Initialize.
    ASSERT_EQ(
        get(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
        noErr);
    EXPECT_EQ(frames, 512u);
}

TEST_F(FreshUnit, PresentPresetKeepsAUserPresetName) {
    {
        // This reference is released at the end of the block, before the name is read back. The
        // unit therefore has to hold the name by itself, which a set that kept just the bare
        // pointer would not do.
        const CFRef name(
            CFStringCreateWithCString(kCFAllocatorDefault, "Warm", kCFStringEncodingUTF8),
            kCFAdopt);
        ASSERT_EQ(set(unit_, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                      AUPreset{-1, name.get()}),
                  noErr);
    }
    AUPreset preset{};
    ASSERT_EQ(get(unit_, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset),
              noErr);
    const CFRef presetName(preset.presetName, kCFAdopt);
    // The number comes back as it was set, together with the name. An unset preset has the same
    // -1, so the name is what tells the two apart.
    EXPECT_EQ(preset.presetNumber, -1);
    EXPECT_EQ(text(presetName.get()), "Warm");
}

// What a host tells the unit about itself is kept and read back.
TEST_F(FreshUnit, HostCallbacksAndContextNameAreKept) {
    // The test's own address serves as a pointer that is easy to recognize. The four callbacks are
    // null, so the test checks storage and not calls.
    const HostCallbackInfo callbacks{this, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(set(unit_, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, callbacks),
              noErr);
    HostCallbackInfo read{};
    ASSERT_EQ(get(unit_, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, read), noErr);
    EXPECT_EQ(read.hostUserData, this);
    // No data and a size of 0 clear the callbacks. The helper cannot express this, since it passes
    // the address of a value and its full size.
    ASSERT_EQ(AudioUnitSetProperty(unit_, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global,
                                   0, nullptr, 0),
              noErr);
    // The variable still holds the address from the first read, so a null here proves that the get
    // wrote the cleared state.
    ASSERT_EQ(get(unit_, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, read), noErr);
    EXPECT_EQ(read.hostUserData, nullptr);

    {
        // The block ends the test's ownership of the name before the read below, as in the preset
        // test.
        const CFRef track(
            CFStringCreateWithCString(kCFAllocatorDefault, "Guitar", kCFStringEncodingUTF8),
            kCFAdopt);
        ASSERT_EQ(
            set(unit_, kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, track.get()),
            noErr);
    }
    CFStringRef name = nullptr;
    ASSERT_EQ(get(unit_, kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, name), noErr);
    // The get hands over a reference here too, and adopting it balances that.
    const CFRef owned(name, kCFAdopt);
    EXPECT_EQ(text(owned.get()), "Guitar");
}

// Bypass reads the first word of a longer value.
TEST_F(FreshUnit, BypassTakesALongerValue) {
    // The value takes 8 bytes where the property has 4. On a little-endian machine the first word
    // of UInt64{1} is 1 and the second is 0, so bypass is switched on.
    ASSERT_EQ(set(unit_, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt64{1}),
              noErr);
    UInt32 bypassed = 0;
    // Reading gives 4 bytes again, whatever length was set; the helper checks that.
    ASSERT_EQ(get(unit_, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, bypassed),
              noErr);
    EXPECT_EQ(bypassed, 1u);
}

TEST_F(FreshUnit, ElementNamesAreKeptPerElement) {
    CFStringRef name = nullptr;
    // An element without a name gives an error instead of an empty string, even though the
    // property info reports the name as a writable 8-byte value.
    EXPECT_EQ(get(unit_, kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 0, name),
              kAudioUnitErr_PropertyNotInUse);
    {
        const CFRef main(
            CFStringCreateWithCString(kCFAllocatorDefault, "Main", kCFStringEncodingUTF8),
            kCFAdopt);
        ASSERT_EQ(set(unit_, kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 0, main.get()),
                  noErr);
    }
    ASSERT_EQ(get(unit_, kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 0, name), noErr);
    // Takes over the reference in the variable, which is then free to be passed to the next get.
    const CFRef owned(name, kCFAdopt);
    EXPECT_EQ(text(owned.get()), "Main");
    // The name set on input element 0 does not show on output element 0: the scope is part of what
    // a name is filed under.
    EXPECT_EQ(get(unit_, kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 0, name),
              kAudioUnitErr_PropertyNotInUse);
}

// The arguments of one listener call, kept so that the test can check them after the set has
// returned.
struct Notification {
    AudioUnit unit;
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    AudioUnitElement element;
};

// The user data is the vector given at registration, so the vector must live for as long as the
// listener is registered. There is no locking: the test relies on the listener having run by the
// time the set returns, and reads the vector straight afterwards.
void recordNotification(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                        AudioUnitElement element) {
    static_cast<std::vector<Notification>*>(refCon)->push_back({unit, id, scope, element});
}

TEST_F(FreshUnit, PropertyListenersHearSuccessfulSetsUntilRemoved) {
    std::vector<Notification> heard;
    ASSERT_EQ(AudioUnitAddPropertyListener(unit_, kAudioUnitProperty_StreamFormat,
                                           &recordNotification, &heard),
              noErr);
    const AudioStreamBasicDescription mono = GainUnit::floatFormat(1, 48000.0);
    // The one set that the listener should hear: the right property, and a change that succeeds.
    ASSERT_EQ(set(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, mono), noErr);
    // Succeeds as well, but for another property, so it must not be recorded.
    ASSERT_EQ(
        set(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32{64}),
        noErr);
    AudioStreamBasicDescription bad = mono;
    // The format now claims 16 bits in a 4-byte float word. The set is refused, and a refused set
    // must not notify.
    bad.mBitsPerChannel = 16;
    EXPECT_EQ(set(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, bad),
              kAudioUnitErr_FormatNotSupported);
    // Three sets, one record. Fatal, because the lines below index the first entry.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].unit, unit_);
    EXPECT_EQ(heard[0].id, static_cast<UInt32>(kAudioUnitProperty_StreamFormat));
    EXPECT_EQ(heard[0].scope, static_cast<UInt32>(kAudioUnitScope_Output));
    EXPECT_EQ(heard[0].element, 0u);

    // Takes the same property, function and user data as the registration, which together identify
    // the listener.
    ASSERT_EQ(AudioUnitRemovePropertyListenerWithUserData(unit_, kAudioUnitProperty_StreamFormat,
                                                          &recordNotification, &heard),
              noErr);
    // This set would have been heard before the removal, since the listener was not tied to a
    // scope and the set succeeds.
    ASSERT_EQ(set(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, mono), noErr);
    EXPECT_EQ(heard.size(), 1u);
}

TEST(LastRenderError, RecordsTheFirstFailureAndClearsWhenRead) {
    GainUnit gain;
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    // Holds 2048 frames, more than the 2000 asked for, so the frame count is what the unit objects
    // to and not the buffer size.
    TestBufferList out(2, 2048);
    EXPECT_EQ(gain.render(2000, out.get()), kAudioUnitErr_TooManyFramesToProcess);
    // One buffer for a two-channel output: a second failure with a different code, at an
    // acceptable frame count.
    TestBufferList wrong(1, 64);
    EXPECT_EQ(gain.render(64, wrong.get()), kAudio_ParamError);
    // The first error is kept and the later parameter error does not replace it. The property is
    // read as a UInt32, and the cast restores the sign of the status code.
    EXPECT_EQ(static_cast<OSStatus>(gain.uint32Property(kAudioUnitProperty_LastRenderError)),
              kAudioUnitErr_TooManyFramesToProcess);
    // The read above cleared the record, so a second read gives 0. A failure after that read would
    // be recorded afresh.
    EXPECT_EQ(gain.uint32Property(kAudioUnitProperty_LastRenderError), 0u);
}

} // namespace
