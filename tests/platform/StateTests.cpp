// Saved state (ClassInfo): what it holds, restoring it into another instance, and refusing a
// malformed or foreign dictionary without changing anything.

#include "GainUnit.h"
#include "StandInOnly.h"

#include <CoreFoundation/CFRef.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Reads a unit's state dictionary through ClassInfo, inspects it or edits a copy and writes it
// back, then checks the status and the values that result. The reading helpers take the dictionary
// and its big-endian data block apart, and the writing helpers build changed ones. The state
// returned here belongs to the caller, so the tests adopt it in a CFRef. Refusals are listed in a
// table of edits, each applied to a fresh copy of a good state, so that one defect at a time is
// tried.
CFPropertyListRef copyState(AudioUnit unit) {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                   &state, &size),
              noErr);
    EXPECT_EQ(size, sizeof state);
    return state;
}

// Returns the status instead of checking it, because refusals are tested through it too. The
// property's value is the reference itself, so the size is that of a pointer, and the caller still
// owns the state.
OSStatus restore(AudioUnit unit, CFPropertyListRef state) {
    return AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                &state, sizeof state);
}

SInt64 integer(CFDictionaryRef dict, CFStringRef key) {
    const auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(dict, key));
    EXPECT_NE(number, nullptr);
    SInt64 value = -1;
    // The null test comes first so that a missing key fails the test without a crash, and -1 is
    // returned.
    EXPECT_TRUE(number != nullptr && CFNumberGetValue(number, kCFNumberSInt64Type, &value));
    return value;
}

std::string text(CFStringRef string) {
    // Holds 255 bytes of UTF-8 and the terminator; a longer string fails the conversion.
    char buffer[256] = {};
    EXPECT_TRUE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8));
    return buffer;
}

std::string presetName(AudioUnit unit) {
    AUPreset preset{};
    UInt32 size = sizeof preset;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global,
                                   0, &preset, &size),
              noErr);
    // The caller receives a reference to the name and has to release it.
    const CFRef name(preset.presetName, kCFAdopt);
    return text(name.get());
}

// A failed assertion here returns from this helper only, not from the calling test.
void setPresetName(AudioUnit unit, const char* name) {
    const CFRef cfName(CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8),
                       kCFAdopt);
    const AUPreset preset{-1, static_cast<CFStringRef>(cfName.get())};
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global,
                                   0, &preset, sizeof preset),
              noErr);
}

CFDataRef copyData(const std::vector<UInt32>& words) {
    std::vector<UInt8> bytes;
    for (const UInt32 w : words) {
        // Highest byte first: 0.5f has the bits 0x3F000000 and becomes 3F 00 00 00.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<UInt8>(w >> shift));
        }
    }
    return CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

std::vector<UInt32> readData(CFDataRef data) {
    std::vector<UInt32> out;
    const UInt8* bytes = CFDataGetBytePtr(data);
    // Stops at the last whole word, so one to three bytes left over are ignored: 6 bytes give one
    // word.
    for (CFIndex i = 0; i + 3 < CFDataGetLength(data); i += 4) {
        // Each byte is widened before the shift, so a high byte of 0x80 or more does not land in
        // the sign of an int.
        out.push_back((UInt32{bytes[i]} << 24) | (UInt32{bytes[i + 1]} << 16) |
                      (UInt32{bytes[i + 2]} << 8) | UInt32{bytes[i + 3]});
    }
    return out;
}

void setValue(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
    const CFRef cfKey(CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8),
                      kCFAdopt);
    CFDictionarySetValue(dict, cfKey.get(), value);
}

void setInteger(CFMutableDictionaryRef dict, const char* key, SInt64 value) {
    const CFRef number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value), kCFAdopt);
    setValue(dict, key, number.get());
}

TEST(State, HoldsTheIdentityNameAndParameterData) {
    GainUnit gain;
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 2.5f), noErr);
    ASSERT_EQ(gain.setParameter(GainUnit::kOffset, -0.25f), noErr);
    // Set so that its absence from the data below is due to the meter being read-only and not to
    // its being untouched.
    ASSERT_EQ(gain.setParameter(GainUnit::kMeter, 0.75f), noErr);
    const CFRef state(copyState(gain.unit()), kCFAdopt);
    ASSERT_NE(state.get(), nullptr);
    ASSERT_EQ(CFGetTypeID(state.get()), CFDictionaryGetTypeID());
    const auto dict = static_cast<CFDictionaryRef>(state.get());
    EXPECT_EQ(integer(dict, CFSTR("version")), 0);
    // Compared as a signed 32-bit number, so a code with its top bit set would be expected to read
    // back negative.
    EXPECT_EQ(integer(dict, CFSTR("type")), static_cast<SInt32>(GainUnit::kType));
    EXPECT_EQ(integer(dict, CFSTR("subtype")), static_cast<SInt32>(GainUnit::kSubtype));
    EXPECT_EQ(integer(dict, CFSTR("manufacturer")), static_cast<SInt32>(GainUnit::kManufacturer));
    EXPECT_EQ(text(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("name")))),
              "Untitled");
    const auto data = static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("data")));
    ASSERT_NE(data, nullptr);
    // Global element 0 with two parameters; the read-only meter is left out.
    std::vector<UInt32> expected = {kAudioUnitScope_Global, 0, 2, GainUnit::kGain};
    expected.push_back(std::bit_cast<UInt32>(2.5f));
    expected.push_back(GainUnit::kOffset);
    expected.push_back(std::bit_cast<UInt32>(-0.25f));
    EXPECT_EQ(readData(data), expected);
    // No element has been given a name here, so the key is absent altogether.
    EXPECT_FALSE(CFDictionaryContainsKey(dict, CFSTR("element-name")));
}

TEST(State, RestoresIntoASecondInstanceAlsoThroughAnXMLPreset) {
    GainUnit first;
    ASSERT_EQ(first.setParameter(GainUnit::kGain, 3.0f), noErr);
    ASSERT_EQ(first.setParameter(GainUnit::kOffset, 0.125f), noErr);
    setPresetName(first.unit(), "Bright");
    const CFRef name(CFStringCreateWithCString(kCFAllocatorDefault, "Side", kCFStringEncodingUTF8),
                     kCFAdopt);
    CFStringRef nameValue = name.get();
    ASSERT_EQ(AudioUnitSetProperty(first.unit(), kAudioUnitProperty_ElementName,
                                   kAudioUnitScope_Input, 0, &nameValue, sizeof nameValue),
              noErr);
    const CFRef state(copyState(first.unit()), kCFAdopt);
    // An .aupreset file is the same dictionary as an XML property list.
    const CFRef xml(CFPropertyListCreateData(kCFAllocatorDefault, state.get(),
                                             kCFPropertyListXMLFormat_v1_0, 0, nullptr),
                    kCFAdopt);
    ASSERT_NE(xml.get(), nullptr);
    const CFRef parsed(CFPropertyListCreateWithData(kCFAllocatorDefault,
                                                    static_cast<CFDataRef>(xml.get()),
                                                    kCFPropertyListImmutable, nullptr, nullptr),
                       kCFAdopt);
    ASSERT_NE(parsed.get(), nullptr);

    // Both forms must restore alike. Each gets a new instance, so the second cannot pass on values
    // left by the first.
    for (CFPropertyListRef candidate : {state.get(), parsed.get()}) {
        GainUnit second;
        // The state leaves the meter out, so restoring has to keep this value and not reset it.
        ASSERT_EQ(second.setParameter(GainUnit::kMeter, 0.5f), noErr);
        // Unlike the first unit, this one is initialized, so the restore is tried on a unit that
        // is ready to render.
        ASSERT_EQ(AudioUnitInitialize(second.unit()), noErr);
        ASSERT_EQ(restore(second.unit(), candidate), noErr);
        EXPECT_EQ(second.parameter(GainUnit::kGain), 3.0f);
        EXPECT_EQ(second.parameter(GainUnit::kOffset), 0.125f);
        EXPECT_EQ(second.parameter(GainUnit::kMeter), 0.5f);
        EXPECT_EQ(presetName(second.unit()), "Bright");
        CFStringRef restored = nullptr;
        UInt32 size = sizeof restored;
        ASSERT_EQ(AudioUnitGetProperty(second.unit(), kAudioUnitProperty_ElementName,
                                       kAudioUnitScope_Input, 0, &restored, &size),
                  noErr);
        const CFRef owned(restored, kCFAdopt);
        EXPECT_EQ(text(owned.get()), "Side");
    }
}

TEST(State, IgnoresUnknownParametersAndElementsAndTheType) {
    STAND_IN_AND_APPLE_FROM(10400, StandInReason::kUnknownParameterInState);
    GainUnit gain;
    const CFRef saved(copyState(gain.unit()), kCFAdopt);
    const CFRef state(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0,
                                                    static_cast<CFDictionaryRef>(saved.get())),
                      kCFAdopt);
    const auto dict = state.get();
    // The unknown parameter 99 sits between two known ones, so skipping it has to consume both of
    // its words; stepping over one alone would read the bits of 7.0f as the next identifier and
    // lose the offset.
    std::vector<UInt32> data = {kAudioUnitScope_Global, 0, 3, GainUnit::kGain,
                                std::bit_cast<UInt32>(0.5f), 99, std::bit_cast<UInt32>(7.0f),
                                GainUnit::kOffset, std::bit_cast<UInt32>(0.5f),
                                // An output element the unit does not have.
                                kAudioUnitScope_Output, 4, 1, 0, std::bit_cast<UInt32>(9.0f)};
    const CFRef cfData(copyData(data), kCFAdopt);
    setValue(dict, "data", cfData.get());
    // A changed type is accepted, whereas a changed subtype or manufacturer is refused in the
    // table further down.
    setInteger(dict, "type", 0x61756d66 /* 'aumf' */);
    ASSERT_EQ(restore(gain.unit(), state.get()), noErr);
    EXPECT_EQ(gain.parameter(GainUnit::kGain), 0.5f);
    EXPECT_EQ(gain.parameter(GainUnit::kOffset), 0.5f);
}

TEST(State, WithoutDataLeavesTheParametersAlone) {
    GainUnit gain;
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 2.0f), noErr);
    const CFRef saved(copyState(gain.unit()), kCFAdopt);
    const CFRef state(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0,
                                                    static_cast<CFDictionaryRef>(saved.get())),
                      kCFAdopt);
    CFDictionaryRemoveValue(state.get(), CFSTR("data"));
    // Differs from the gain of 2.0 at the time of saving and from the default of 1.0, so that
    // resetting the parameter would show.
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 0.25f), noErr);
    ASSERT_EQ(restore(gain.unit(), state.get()), noErr);
    EXPECT_EQ(gain.parameter(GainUnit::kGain), 0.25f);
}

// ---- Refused states ----

using Mutation = std::function<void(CFMutableDictionaryRef)>;

struct BadState {
    const char* name;
    Mutation mutate;
    // A well-formed state of another version or unit is refused on both SDKs; a malformed
    // one only by the stand-in.
    bool malformed = false;
};

void setData(CFMutableDictionaryRef dict, const std::vector<UInt32>& data) {
    const CFRef cfData(copyData(data), kCFAdopt);
    setValue(dict, "data", cfData.get());
}

// A data block that would change the gain, followed by what makes the state bad.
std::vector<UInt32> gainThen(std::vector<UInt32> tail) {
    // This block is complete and would set the gain to 0.5. A restore that applied blocks as it
    // read them would change the gain before it met the bad tail, and the test would see it.
    std::vector<UInt32> data = {kAudioUnitScope_Global, 0, 1, GainUnit::kGain,
                                std::bit_cast<UInt32>(0.5f)};
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
}

const std::vector<BadState>& badStates() {
    // Built on the first call, so the list is ready whether the instantiation or a test asks for
    // it first.
    static const std::vector<BadState> states = {
        {"version 1", [](CFMutableDictionaryRef d) { setInteger(d, "version", 1); }},
        {"no version",
         [](CFMutableDictionaryRef d) { CFDictionaryRemoveValue(d, CFSTR("version")); }},
        {"version as text", [](CFMutableDictionaryRef d) { setValue(d, "version", CFSTR("0")); }},
        {"no subtype",
         [](CFMutableDictionaryRef d) { CFDictionaryRemoveValue(d, CFSTR("subtype")); }},
        {"foreign subtype", [](CFMutableDictionaryRef d) { setInteger(d, "subtype", 0x63686f72); }},
        {"no manufacturer",
         [](CFMutableDictionaryRef d) { CFDictionaryRemoveValue(d, CFSTR("manufacturer")); }},
        {"foreign manufacturer",
         [](CFMutableDictionaryRef d) { setInteger(d, "manufacturer", 0x6170706c); }},
        {"a part", [](CFMutableDictionaryRef d) { setInteger(d, "part", 0); }},
        {"data as text", [](CFMutableDictionaryRef d) { setValue(d, "data", CFSTR("data")); },
         true},
        {"data not whole words",
         [](CFMutableDictionaryRef d) {
             // One and a half words: the length is not a multiple of 4.
             const UInt8 bytes[] = {0, 0, 0, 0, 0, 0};
             const CFRef data(CFDataCreate(kCFAllocatorDefault, bytes, sizeof bytes), kCFAdopt);
             setValue(d, "data", data.get());
         },
         true},
        {"data header cut short",
         [](CFMutableDictionaryRef d) {
             // Scope and element are there, but the count is missing.
             setData(d, gainThen({0, 0}));
         },
         true},
        {"data count beyond its end",
         [](CFMutableDictionaryRef d) {
             // The count of 2 promises four words and only two follow.
             setData(d, gainThen({0, 0, 2, GainUnit::kOffset, 0}));
         },
         true},
        {"data of an unknown scope",
         [](CFMutableDictionaryRef d) {
             // The block is complete and holds one pair, so scope 7 is its only defect.
             setData(d, gainThen({7, 0, 1, 0, 0}));
         },
         true},
        {"data with a NaN",
         [](CFMutableDictionaryRef d) {
             // The layout is right and only the value is bad, so values have to be checked before
             // the gain is applied.
             setData(d, gainThen({0, 0, 1, GainUnit::kOffset,
                                  std::bit_cast<UInt32>(std::numeric_limits<float>::quiet_NaN())}));
         },
         true},
        {"data with an infinity",
         [](CFMutableDictionaryRef d) {
             setData(d, gainThen({0, 0, 1, GainUnit::kOffset,
                                  std::bit_cast<UInt32>(std::numeric_limits<float>::infinity())}));
         },
         true},
        {"name not a string",
         [](CFMutableDictionaryRef d) {
             // Good data with a bad name: the name has to be checked before the parameters are
             // applied.
             setData(d, gainThen({}));
             setInteger(d, "name", 5);
         },
         true},
        {"element names not a dictionary",
         [](CFMutableDictionaryRef d) {
             setData(d, gainThen({}));
             setValue(d, "element-name", CFSTR("names"));
         },
         true},
        {"element names of a scope not a dictionary",
         [](CFMutableDictionaryRef d) {
             setData(d, gainThen({}));
             const CFRef names(CFDictionaryCreateMutable(kCFAllocatorDefault, 0,
                                                         &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks),
                               kCFAdopt);
             // Key "1" is the input scope, whose value should be a dictionary from element number
             // to name, not a name.
             setValue(names.get(), "1", CFSTR("Side"));
             setValue(d, "element-name", names.get());
         },
         true},
        {"element name not a string",
         [](CFMutableDictionaryRef d) {
             setData(d, gainThen({}));
             const CFRef inputNames(CFDictionaryCreateMutable(kCFAllocatorDefault, 0,
                                                              &kCFTypeDictionaryKeyCallBacks,
                                                              &kCFTypeDictionaryValueCallBacks),
                                    kCFAdopt);
             // Here both dictionaries are in place and the defect is one level deeper, a number as
             // the name of input element 0.
             setInteger(inputNames.get(), "0", 1);
             const CFRef names(CFDictionaryCreateMutable(kCFAllocatorDefault, 0,
                                                         &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks),
                               kCFAdopt);
             setValue(names.get(), "1", inputNames.get());
             setValue(d, "element-name", names.get());
         },
         true},
    };
    return states;
}

class BadStateTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BadStateTest, IsRefusedAndChangesNothing) {
    if (badStates()[GetParam()].malformed) {
        STAND_IN_ONLY(StandInReason::kMalformedStateRefused);
    }
    GainUnit gain;
    setPresetName(gain.unit(), "Kept");
    const CFRef saved(copyState(gain.unit()), kCFAdopt);
    const CFRef state(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0,
                                                    static_cast<CFDictionaryRef>(saved.get())),
                      kCFAdopt);
    const CFRef otherName(
        CFStringCreateWithCString(kCFAllocatorDefault, "Changed", kCFStringEncodingUTF8), kCFAdopt);
    const auto dict = state.get();
    // Put in before the edit, because one of the edits replaces the name again; a name applied
    // despite the refusal would read "Changed".
    setValue(dict, "name", otherName.get());
    badStates()[GetParam()].mutate(dict);
    // Set after the copy was taken, so that 2.0 differs from the gain in the saved data and from
    // the 0.5 of gainThen().
    ASSERT_EQ(gain.setParameter(GainUnit::kGain, 2.0f), noErr);

    EXPECT_EQ(restore(gain.unit(), state.get()), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(gain.parameter(GainUnit::kGain), 2.0f);
    EXPECT_EQ(gain.parameter(GainUnit::kOffset), 0.0f);
    EXPECT_EQ(presetName(gain.unit()), "Kept");
}

INSTANTIATE_TEST_SUITE_P(State, BadStateTest, ::testing::Range<std::size_t>(0, badStates().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = badStates()[info.param].name;
                             // Test names are made of letters, digits and underscores and have to
                             // differ from one another; "version 1" becomes version_1.
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST(State, RefusesWhatIsNotADictionary) {
    GainUnit gain;
    const CFRef array(CFArrayCreate(kCFAllocatorDefault, nullptr, 0, &kCFTypeArrayCallBacks),
                      kCFAdopt);
    // Property lists of another type, and null, are refused with the same status as a bad
    // dictionary.
    for (CFPropertyListRef state :
         {static_cast<CFPropertyListRef>(CFSTR("preset")),
          static_cast<CFPropertyListRef>(array.get()), static_cast<CFPropertyListRef>(nullptr)}) {
        EXPECT_EQ(restore(gain.unit(), state), kAudioUnitErr_InvalidPropertyValue);
    }
    const CFRef saved(copyState(gain.unit()), kCFAdopt);
    CFPropertyListRef savedValue = saved.get();
    // The state is good and the size is the only defect: 4 bytes cannot hold a 64-bit pointer.
    EXPECT_EQ(AudioUnitSetProperty(gain.unit(), kAudioUnitProperty_ClassInfo,
                                   kAudioUnitScope_Global, 0, &savedValue, 4),
              kAudioUnitErr_InvalidPropertyValue);
    // State and size are good here, so the scope is what is refused, and with a status of its own.
    EXPECT_EQ(AudioUnitSetProperty(gain.unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Input,
                                   0, &savedValue, sizeof savedValue),
              kAudioUnitErr_InvalidScope);
}

} // namespace
