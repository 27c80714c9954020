// The seven parameters as a host sees them through the bundle: descriptions, errors, the list,
// defaults, and values stored without clamping.
#include "BundleComponent.h"
#include "EffectFixture.h"

#include <CoreFoundation/CFRef.h>

#include <cstring>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using BundleEffect = EffectFixture<bundleComponent>;

struct ExpectedInfo {
    AudioUnitParameterID id = 0;
    const char* name = "";
    AudioUnitParameterUnit unit = kAudioUnitParameterUnit_Generic;
    float min = 0;
    float max = 0;
    float defaultValue = 0;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages, so
// a failing case shows its name instead of the raw bytes of the struct.
void PrintTo(const ExpectedInfo& info, std::ostream* os) {
    *os << info.name;
}

// One row per parameter, and one ParameterInfoTest instance per row. The names double as test-name
// suffixes, so they must stay unique and made of letters, digits or underscores. The ID and
// default columns are repeated as literals in ParameterListIsTheSevenIds and StartsAtTheDefaults,
// so a change here has to be made there too.
constexpr ExpectedInfo kExpectedInfos[] = {
    {0, "Rate", kAudioUnitParameterUnit_Hertz, 0.1f, 10.0f, 1.0f},
    {1, "Depth", kAudioUnitParameterUnit_Generic, 0.0f, 1.0f, 0.5f},
    {2, "Random", kAudioUnitParameterUnit_Generic, 0.0f, 1.0f, 0.5f},
    {3, "Mix", kAudioUnitParameterUnit_Generic, 0.0f, 1.0f, 0.5f},
    {4, "Spread", kAudioUnitParameterUnit_Generic, 0.0f, 1.0f, 0.5f},
    {5, "Feedback", kAudioUnitParameterUnit_Generic, 0.0f, 0.5f, 0.0f},
    {6, "Advanced", kAudioUnitParameterUnit_Boolean, 0.0f, 1.0f, 0.0f},
};

// Copies at most 127 bytes of UTF-8 plus the terminator. The string is only borrowed: the caller
// still has to release it if it owns it.
std::string stringOf(CFStringRef string) {
    char buffer[128] = {};
    CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

OSStatus readInfo(AudioUnit unit, AudioUnitScope scope, AudioUnitParameterID id,
                  AudioUnitParameterInfo& info) {
    // The size goes in as the capacity of info and may be rewritten by the call. For this property
    // the element argument carries the parameter ID, which is why id is passed where a bus number
    // would normally go.
    UInt32 size = sizeof(info);
    return AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, scope, id, &info, &size);
}

class ParameterInfoTest
    : public EffectFixture<bundleComponent, ::testing::TestWithParam<ExpectedInfo>> {};

TEST_P(ParameterInfoTest, DescribesTheParameter) {
    const ExpectedInfo& expected = GetParam();
    AudioUnitParameterInfo info{};
    ASSERT_EQ(readInfo(effect_->unit(), kAudioUnitScope_Global, expected.id, info), noErr);

    // The whole flag word is compared, so an extra bit fails as surely as a missing one.
    EXPECT_EQ(info.flags, 0xC0800000u | 0x08000010u);
    // This must stop the test on null, because stringOf hands the string straight to
    // CoreFoundation.
    ASSERT_NE(info.cfNameString, nullptr);
    EXPECT_EQ(stringOf(info.cfNameString), expected.name);
    EXPECT_STREQ(info.name, expected.name);
    EXPECT_EQ(info.unit, expected.unit);
    // Exact: the values are copied from the table, never computed.
    EXPECT_EQ(info.minValue, expected.min);
    EXPECT_EQ(info.maxValue, expected.max);
    EXPECT_EQ(info.defaultValue, expected.defaultValue);
    // These parameters use standard units, so no custom unit label is expected, and clump 0 leaves
    // them ungrouped.
    EXPECT_EQ(info.unitName, nullptr);
    EXPECT_EQ(info.clumpID, 0u);

    // The host releases each name it is given, so a second request must bring its own string.
    AudioUnitParameterInfo again{};
    ASSERT_EQ(readInfo(effect_->unit(), kAudioUnitScope_Global, expected.id, again), noErr);
    // The first string is still held here, so its address cannot have been reused and different
    // pointers really mean two objects. The next line checks that they carry the same text.
    EXPECT_NE(again.cfNameString, info.cfNameString);
    EXPECT_EQ(stringOf(again.cfNameString), expected.name);
    // Adopting takes over the references received from the unit without another retain, so each
    // name is released once when the test ends.
    const CFRef first(info.cfNameString, kCFAdopt);
    const CFRef second(again.cfNameString, kCFAdopt);
}

INSTANTIATE_TEST_SUITE_P(AllParameters, ParameterInfoTest, ::testing::ValuesIn(kExpectedInfos),
                         [](const auto& info) { return std::string(info.param.name); });

// One request that must fail: the scope and ID to ask with, and the exact status expected back.
struct InfoErrorCase {
    const char* name = "";
    AudioUnitScope scope = kAudioUnitScope_Global;
    AudioUnitParameterID id = 0;
    OSStatus expected = noErr;
};

void PrintTo(const InfoErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// The scope is judged before the ID.
constexpr InfoErrorCase kInfoErrors[] = {
    {"InputScope", kAudioUnitScope_Input, 0, kAudioUnitErr_InvalidScope},
    {"OutputScope", kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidScope},
    {"OutputScopeAndUnknownId", kAudioUnitScope_Output, 9, kAudioUnitErr_InvalidScope},
    {"UnknownId", kAudioUnitScope_Global, 7, kAudioUnitErr_InvalidParameter},
};

class ParameterInfoErrorTest
    : public EffectFixture<bundleComponent, ::testing::TestWithParam<InfoErrorCase>> {};

TEST_P(ParameterInfoErrorTest, IsRefused) {
    AudioUnitParameterInfo info{};
    EXPECT_EQ(readInfo(effect_->unit(), GetParam().scope, GetParam().id, info),
              GetParam().expected);
    // The struct started zeroed, so a null name shows that the refused call handed out no string
    // that the host would have to release.
    EXPECT_EQ(info.cfNameString, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Errors, ParameterInfoErrorTest, ::testing::ValuesIn(kInfoErrors),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(BundleEffect, ParameterListIsTheSevenIds) {
    UInt32 size = 0;
    Boolean writable = true;
    ASSERT_EQ(AudioUnitGetPropertyInfo(effect_->unit(), kAudioUnitProperty_ParameterList,
                                       kAudioUnitScope_Global, 0, &size, &writable),
              noErr);
    // Seven 4-byte IDs make 28 bytes. Stopping on any other size also protects the fixed
    // seven-element vector that the next call writes into.
    ASSERT_EQ(size, 7 * sizeof(AudioUnitParameterID));
    // The filler 99 is not a parameter ID, so a slot the unit leaves unwritten shows up in the
    // comparison.
    std::vector<AudioUnitParameterID> ids(7, 99);
    ASSERT_EQ(AudioUnitGetProperty(effect_->unit(), kAudioUnitProperty_ParameterList,
                                   kAudioUnitScope_Global, 0, ids.data(), &size),
              noErr);
    EXPECT_EQ(ids, (std::vector<AudioUnitParameterID>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(BundleEffect, StartsAtTheDefaults) {
    // Indexed by parameter ID, with the same values as the default column of kExpectedInfos. Here
    // they are read back from the unit's stored values, not from its descriptions.
    const std::vector<float> defaults{1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};
    std::vector<float> values;
    for (AudioUnitParameterID id = 0; id < 7; ++id)
        values.push_back(effect_->parameter(id));
    EXPECT_EQ(values, defaults);
}

TEST_F(BundleEffect, StoresValuesOutsideTheRangeUnchanged) {
    // Rate is tried on both sides of its 0.1 to 10 range, with 0 and 50. The others leave theirs
    // on one side, such as Feedback at 0.9 against a maximum of 0.5.
    const std::vector<std::pair<AudioUnitParameterID, float>> outOfRange{
        {0, 0.0f}, {0, 50.0f}, {1, -1.0f}, {3, 1.25f}, {5, 0.9f}, {6, 7.5f}};
    ASSERT_EQ(effect_->setFormat(48000, 2, 2), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    for (const auto& [id, value] : outOfRange) {
        ASSERT_EQ(effect_->setParameter(id, value), noErr);
        Channels out;
        // Rendering between the write and the read gives the effect a chance to write a clamped
        // value back, which would then fail the comparison. Values from earlier rounds stay set,
        // so later slices run with several parameters out of range at once.
        ASSERT_EQ(effect_->render(testSignal(2, 64), out), noErr);
        EXPECT_EQ(effect_->parameter(id), value) << "parameter " << id;
    }
}

} // namespace
} // namespace Quavelle::Test
