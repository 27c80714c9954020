// Initialisation, slice limits and the editor property of the bundle's effect, through the
// public C API.
#include "BundleComponent.h"
#include "EffectFixture.h"

#include <CoreFoundation/CFRef.h>

#include <climits>
#include <cmath>
#include <string>

namespace Quavelle::Test {
namespace {

using BundleEffect = EffectFixture<bundleComponent>;

// The stage at which a format is turned down: when the stream format property is set, or later
// when the unit initializes.
enum class Refusal { None, AtFormat, AtInitialize };

struct FormatCase {
    const char* name = "";
    double sampleRate = 44100;
    UInt32 inputChannels = 2;
    UInt32 outputChannels = 2;
    Refusal refusal = Refusal::None;
};

// Lets GoogleTest show the case name in failure messages instead of a byte dump.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// The rates come in pairs around each limit: 0.999 is refused and 1 accepted, 2999999 accepted and
// 3e6 refused. The last three rows use an ordinary rate, so only their channel counts can be the
// reason for the refusal.
const FormatCase kFormatCases[] = {
    {"Mono44k", 44100, 1, 1, Refusal::None},
    {"Stereo48k", 48000, 2, 2, Refusal::None},
    {"Stereo96k", 96000, 2, 2, Refusal::None},
    {"RateZero", 0, 2, 2, Refusal::AtInitialize},
    {"MonoRateZero", 0, 1, 1, Refusal::AtInitialize},
    // The format property already turns a NaN rate away, so no host gets one to Initialize.
    {"RateNaN", std::nan(""), 2, 2, Refusal::AtFormat},
    // The component's range is 1 Hz up to the SDK's format limit of 3 MHz.
    {"RateTiny", 1e-300, 2, 2, Refusal::AtInitialize},
    {"RateBelowOneHertz", 0.999, 2, 2, Refusal::AtInitialize},
    {"RateOneHertz", 1, 2, 2, Refusal::None},
    {"RateJustBelowThreeMegahertz", 2999999, 2, 2, Refusal::None},
    {"RateThreeMegahertz", 3e6, 2, 2, Refusal::AtFormat},
    {"ThreeChannels", 44100, 3, 3, Refusal::AtInitialize},
    {"MonoInStereoOut", 44100, 1, 2, Refusal::AtInitialize},
    {"StereoInMonoOut", 44100, 2, 1, Refusal::AtInitialize},
};

class InitializeTest : public EffectFixture<bundleComponent, ::testing::TestWithParam<FormatCase>> {
};

TEST_P(InitializeTest, AcceptsOnlyMonoAndStereoAtARealRate) {
    const FormatCase& c = GetParam();
    const OSStatus format = effect_->setFormat(c.sampleRate, c.inputChannels, c.outputChannels);
    // A rate rejected here never reaches Initialize, so there is nothing further to check.
    if (c.refusal == Refusal::AtFormat) {
        EXPECT_EQ(format, kAudioUnitErr_FormatNotSupported);
        return;
    }
    ASSERT_EQ(format, noErr);
    const bool accepted = c.refusal == Refusal::None;
    EXPECT_EQ(effect_->initialize(),
              accepted ? OSStatus(noErr) : OSStatus(kAudioUnitErr_FormatNotSupported));

    // A refused unit stays uninitialised and will not render.
    Channels out;
    // This also proves that an accepted format can really render, beyond initialize returning no
    // error. The output gets the channel count that setFormat recorded.
    EXPECT_EQ(effect_->render(testSignal(c.inputChannels, 64), out),
              accepted ? OSStatus(noErr) : OSStatus(kAudioUnitErr_Uninitialized));
}

INSTANTIATE_TEST_SUITE_P(Formats, InitializeTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& c) { return std::string(c.param.name); });

// One mono render: the maximum to set, the frames to ask for and the status to expect.
struct SliceCase {
    const char* name = "";
    UInt32 maxFrames = 0; // 0: leave the unit's own maximum
    UInt32 frames = 0;
    OSStatus expected = noErr;
};

void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.name;
}

// Each maximum except the largest is tried at its exact value and at one frame more, for instance
// 64 passes and 65 is refused. The default rows expect a limit of 1156 frames.
constexpr SliceCase kMonoSlices[] = {
    {"DefaultMaximum", 0, 1156, noErr},
    {"OneOverDefault", 0, 1157, kAudioUnitErr_TooManyFramesToProcess},
    {"RaisedMaximum", 4096, 4096, noErr},
    {"OneOverRaised", 4096, 4097, kAudioUnitErr_TooManyFramesToProcess},
    {"LoweredMaximum", 64, 64, noErr},
    {"OneOverLowered", 64, 65, kAudioUnitErr_TooManyFramesToProcess},
    {"LargestMaximum", 65536, 65536, noErr},
};

class MonoSliceTest : public EffectFixture<bundleComponent, ::testing::TestWithParam<SliceCase>> {};

TEST_P(MonoSliceTest, RendersUpToTheMaximumFramesPerSlice) {
    const SliceCase& c = GetParam();
    // Passing 0 on would set a maximum of zero frames, so the property is left alone for the
    // default rows.
    if (c.maxFrames != 0) {
        ASSERT_EQ(effect_->setGlobalProperty(kAudioUnitProperty_MaximumFramesPerSlice, c.maxFrames),
                  noErr);
    }
    ASSERT_EQ(effect_->setFormat(44100, 1, 1), noErr);
    // Initialize comes after the maximum and the format, because that is when the scratch buffer
    // takes its size.
    ASSERT_EQ(effect_->initialize(), noErr);
    const Channels in = testSignal(1, c.frames);
    Channels out;
    ASSERT_EQ(effect_->render(in, out), c.expected);
    // A refused render has no output worth comparing, so only accepted slices are checked for a
    // change.
    if (c.expected == noErr) {
        EXPECT_NE(out, in) << "the slice went through unprocessed";
    }
}

INSTANTIATE_TEST_SUITE_P(Mono, MonoSliceTest, ::testing::ValuesIn(kMonoSlices),
                         [](const auto& c) { return std::string(c.param.name); });

// Where a property is asked for. The pairs used below include elements such as output 3 and global
// 42, which shows that the answer does not depend on the element existing.
struct ScopeElement {
    AudioUnitScope scope = kAudioUnitScope_Global;
    AudioUnitElement element = 0;
};

class CocoaViewInfoTest
    : public EffectFixture<bundleComponent, ::testing::TestWithParam<ScopeElement>> {};

TEST_P(CocoaViewInfoTest, IsSixteenBytesAndReadOnlyEverywhere) {
    // Both variables start with values the test would reject, so the call has to write them for it
    // to pass.
    UInt32 size = 0;
    Boolean writable = true;
    ASSERT_EQ(AudioUnitGetPropertyInfo(effect_->unit(), kAudioUnitProperty_CocoaUI,
                                       GetParam().scope, GetParam().element, &size, &writable),
              noErr);
    // Two pointers of eight bytes each on a 64-bit platform: the bundle URL and one class name.
    EXPECT_EQ(size, 16u);
    EXPECT_FALSE(writable);
}

INSTANTIATE_TEST_SUITE_P(Scopes, CocoaViewInfoTest,
                         ::testing::Values(ScopeElement{kAudioUnitScope_Global, 0},
                                           ScopeElement{kAudioUnitScope_Input, 0},
                                           ScopeElement{kAudioUnitScope_Output, 3},
                                           ScopeElement{kAudioUnitScope_Global, 42}),
                         [](const auto& c) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The scope alone would repeat, because the global scope
                             // appears twice, with elements 0 and 42.
                             return "Scope" + std::to_string(c.param.scope) + "Element" +
                                    std::to_string(c.param.element);
                         });

// Turns a file URL into an absolute path that can be compared as text. If the conversion fails,
// the zeroed array yields an empty string.
std::string pathOf(CFURLRef url) {
    char path[PATH_MAX] = {};
    CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof(path));
    std::string result(path);
    // A folder URL may carry a trailing slash that bundlePath() does not have. The size check
    // keeps the root path "/" from becoming empty.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// The test program reads the property as a host would, then checks the folder and the class name
// it would load the editor from.
TEST_F(BundleEffect, CocoaViewNamesTheBundleAndTheFactoryClass) {
    AudioUnitCocoaViewInfo info{};
    UInt32 size = sizeof(info);
    ASSERT_EQ(AudioUnitGetProperty(effect_->unit(), kAudioUnitProperty_CocoaUI,
                                   kAudioUnitScope_Global, 0, &info, &size),
              noErr);
    EXPECT_EQ(size, 16u);
    // These have to be assertions that stop the test, because the code below passes both values to
    // Core Foundation calls that need real objects.
    ASSERT_NE(info.mCocoaAUViewBundleLocation, nullptr);
    ASSERT_NE(info.mCocoaAUViewClass[0], nullptr);
    // bundlePath() has symbolic links resolved, so the unit must report the resolved folder too
    // for the texts to match.
    EXPECT_EQ(pathOf(info.mCocoaAUViewBundleLocation), bundlePath());
    // Both are the host's to release.
    const CFRef bundleLocation(info.mCocoaAUViewBundleLocation, kCFAdopt);
    // Adopting takes over the existing reference without adding one, so it is released once, when
    // the test ends.
    const CFRef viewClass(info.mCocoaAUViewClass[0], kCFAdopt);
    // Stays an empty string if the conversion fails, which the comparison then reports.
    char className[64] = {};
    CFStringGetCString(viewClass.get(), className, sizeof(className), kCFStringEncodingUTF8);
    EXPECT_STREQ(className, "QuavelleCocoaViewFactory");
}

} // namespace
} // namespace Quavelle::Test
