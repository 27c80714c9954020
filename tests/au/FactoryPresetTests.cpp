// The factory presets through the bundle, as a host lists and chooses them: the array of
// AUPreset records, PresentPreset choosing one, and what choosing sets.
#include "BundleComponent.h"
#include "EffectFixture.h"
#include "params/FactoryPresets.h"

#include <CoreFoundation/CFRef.h>

#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using BundleEffect = EffectFixture<bundleComponent>;

// The string must not be null. The buffer holds up to 127 bytes of UTF-8 and the terminator.
std::string textOf(CFStringRef string) {
    char buffer[128] = {};
    CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

OSStatus choose(AudioUnit unit, SInt32 number, const char* name) {
    const CFRef<CFStringRef> cfName(
        CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8), kCFAdopt);
    // The record only borrows the string, which cfName releases on return, so a unit that keeps
    // the name needs its own reference.
    const AUPreset preset{number, cfName.get()};
    return AudioUnitSetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                &preset, sizeof preset);
}

// The current preset; its name is the host's to release.
std::pair<SInt32, std::string> present(AudioUnit unit) {
    AUPreset preset{};
    UInt32 size = sizeof preset;
    // A fatal assertion needs a function returning void, so this one records the failure and goes
    // on.
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global,
                                   0, &preset, &size),
              noErr);
    const CFRef<CFStringRef> name(preset.presetName, kCFAdopt);
    return {preset.presetNumber, textOf(name.get())};
}

// Reads in ID order from 0, the order in which a preset's values are stored, so the two can be
// compared element by element. A parameter the unit refuses to read comes back as NaN and makes
// that comparison fail.
std::vector<float> parameters(const EffectHost& effect) {
    std::vector<float> values;
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id)
        values.push_back(effect.parameter(id));
    return values;
}

TEST_F(BundleEffect, ListsTheTableAsFactoryPresets) {
    UInt32 size = 0;
    // Starts as true so that the check for false below can pass only if the unit wrote it.
    Boolean writable = true;
    ASSERT_EQ(AudioUnitGetPropertyInfo(effect_->unit(), kAudioUnitProperty_FactoryPresets,
                                       kAudioUnitScope_Global, 0, &size, &writable),
              noErr);
    EXPECT_EQ(size, sizeof(CFArrayRef));
    EXPECT_FALSE(writable);

    CFArrayRef array = nullptr;
    // size still holds the byte count reported above and now tells the unit how much room array
    // has.
    ASSERT_EQ(AudioUnitGetProperty(effect_->unit(), kAudioUnitProperty_FactoryPresets,
                                   kAudioUnitScope_Global, 0, &array, &size),
              noErr);
    // The array is the host's; the records it points at stay the unit's.
    const CFRef<CFArrayRef> presets(array, kCFAdopt);
    // Fatal, because the loop below would otherwise index past the end of a shorter array.
    ASSERT_EQ(CFArrayGetCount(presets.get()), CFIndex{kFactoryPresetCount});
    for (std::size_t i = 0; i < kFactoryPresetCount; ++i) {
        const auto* preset =
            static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets.get(), CFIndex(i)));
        ASSERT_NE(preset, nullptr);
        // A preset's number is its index in the table, which is what the other tests pass to
        // choose().
        EXPECT_EQ(preset->presetNumber, SInt32(i));
        EXPECT_EQ(textOf(preset->presetName), kFactoryPresets[i].label);
    }
    // A second read hands out the same records.
    CFArrayRef again = nullptr;
    ASSERT_EQ(AudioUnitGetProperty(effect_->unit(), kAudioUnitProperty_FactoryPresets,
                                   kAudioUnitScope_Global, 0, &again, &size),
              noErr);
    const CFRef<CFArrayRef> second(again, kCFAdopt);
    // Compares the addresses of the first records, not their contents.
    EXPECT_EQ(CFArrayGetValueAtIndex(second.get(), 0), CFArrayGetValueAtIndex(presets.get(), 0));
}

// The parameter is an index into kFactoryPresets. Passing TestWithParam as the base keeps the
// fixture's SetUp, so each preset is tried on a newly opened instance.
class ChoosePresetTest
    : public EffectFixture<bundleComponent, ::testing::TestWithParam<std::size_t>> {};

TEST_P(ChoosePresetTest, SetsEveryParameterAndBecomesTheCurrentPreset) {
    const std::size_t number = GetParam();
    const FactoryPreset& preset = kFactoryPresets[number];
    ASSERT_EQ(choose(effect_->unit(), SInt32(number), preset.label), noErr);
    // Exact float equality: the values must pass through the unit without rounding or clamping.
    EXPECT_EQ(parameters(*effect_), std::vector<float>(preset.values.begin(), preset.values.end()));
    EXPECT_EQ(present(effect_->unit()),
              (std::pair<SInt32, std::string>{SInt32(number), preset.label}));

    // The saved state carries the preset's name, and restoring it elsewhere sets the values.
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    ASSERT_EQ(AudioUnitGetProperty(effect_->unit(), kAudioUnitProperty_ClassInfo,
                                   kAudioUnitScope_Global, 0, &state, &size),
              noErr);
    const CFRef<CFPropertyListRef> saved(state, kCFAdopt);
    // The dictionary keeps ownership of the name, so it is not adopted here, unlike the name that
    // present() reads.
    const auto name = static_cast<CFStringRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(saved.get()), CFSTR("name")));
    EXPECT_EQ(textOf(name), preset.label);
    // No preset was chosen on this instance, so matching values have to come from the restored
    // state.
    EffectHost other(bundleComponent());
    // The property's data is the reference itself, hence the address and size of the pointer.
    // saved keeps the object alive until the test ends.
    ASSERT_EQ(AudioUnitSetProperty(other.unit(), kAudioUnitProperty_ClassInfo,
                                   kAudioUnitScope_Global, 0, &state, sizeof state),
              noErr);
    EXPECT_EQ(parameters(other), parameters(*effect_));
}

// The range leaves out its end, so the indices run from 0 to kFactoryPresetCount - 1.
INSTANTIATE_TEST_SUITE_P(Table, ChoosePresetTest,
                         ::testing::Range<std::size_t>(0, kFactoryPresetCount),
                         [](const auto& info) {
                             // Test names may not contain hyphens, so a slug like "a-b" becomes
                             // "ab"; slugs must still differ once the hyphens are gone, as test
                             // names have to be unique.
                             std::string name = kFactoryPresets[info.param].slug;
                             std::erase(name, '-');
                             return name;
                         });

// A preset sounds as its values set by hand do.
TEST_F(BundleEffect, APresetRendersAsItsValues) {
    const FactoryPreset& preset = kFactoryPresets[1];
    EffectHost byHand(bundleComponent());
    // Both units receive their values before they are initialised, so no parameter changes while
    // either is rendering.
    for (AudioUnitParameterID id = 0; id < kParamCount; ++id)
        ASSERT_EQ(byHand.setParameter(id, preset.values[id]), noErr);
    ASSERT_EQ(choose(effect_->unit(), 1, preset.label), noErr);
    const Channels in = testSignal(2, 4096);
    Channels chosen, set;
    for (EffectHost* host : {effect_.get(), &byHand})
        ASSERT_EQ(host->initialize(), noErr);
    // 4096 frames make eight slices of 512. Both units get the same slicing, so the outputs can be
    // compared exactly.
    ASSERT_EQ(effect_->renderInSlices(in, 512, chosen), noErr);
    ASSERT_EQ(byHand.renderInSlices(in, 512, set), noErr);
    EXPECT_EQ(chosen, set);
}

TEST_F(BundleEffect, APresetNumberWithoutAPresetIsRefusedAndChangesNothing) {
    // Sets one value by hand first, so that the comparison below covers a value the host has
    // chosen.
    ASSERT_EQ(effect_->setParameter(kParamMix, 0.8f), noErr);
    const std::vector<float> before = parameters(*effect_);
    // Valid numbers end at kFactoryPresetCount - 1, so the first of these is just past the table
    // and the second far beyond it.
    for (const SInt32 number : {SInt32(kFactoryPresetCount), SInt32(1000)}) {
        EXPECT_EQ(choose(effect_->unit(), number, "Nothing"), kAudioUnitErr_InvalidPropertyValue);
        EXPECT_EQ(parameters(*effect_), before);
        // No preset has been chosen on this instance yet, and -1 is the number for a state that is
        // not a factory preset.
        EXPECT_EQ(present(effect_->unit()).first, -1);
    }
    // A name of the host's own, numbered -1, is kept and changes no value.
    ASSERT_EQ(choose(effect_->unit(), -1, "Mine"), noErr);
    // The number was -1 before this choice as well, so it is the name that shows the choice was
    // taken.
    EXPECT_EQ(present(effect_->unit()), (std::pair<SInt32, std::string>{-1, "Mine"}));
    EXPECT_EQ(parameters(*effect_), before);
}

} // namespace
} // namespace Quavelle::Test
