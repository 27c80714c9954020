// QuavelleAUv2 linked into the test program and registered in-process, for what only shows
// inside the component: the engine it feeds, its scratch buffer, and ProcessBufferLists called
// directly with lists the SDK would never pass. The bundle is never loaded in this program.
#include "BufferList.h"
#include "EffectFixture.h"
#include "au/QuavelleAUv2.h"
#include "params/ParamInfo.h"
#include "resources/QuavelleComponentInfo.h"

#include <CoreFoundation/CFRef.h>

#include <AudioUnitSDK/AUPlugInDispatch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace Quavelle::Test {
namespace {

// Interface record of the instance opened last. recordingFactory overwrites it on each open and
// LinkedEffect::SetUp turns it into a component pointer, so no other instance may be opened
// between those two steps.
AudioComponentPlugInInterface* lastOpened = nullptr;

// Registered in place of the SDK's own factory: it delegates to that factory and keeps the result,
// because an AudioUnit handle gives a test no way to the C++ object behind it.
AudioComponentPlugInInterface* recordingFactory(const AudioComponentDescription* description) {
    lastOpened = ausdk::AUBaseFactory<QuavelleAUv2>::Factory(description);
    return lastOpened;
}

// The function-local static registers the component on the first call, and later calls return the
// same one, so the tests of this program share a single registration.
AudioComponent linkedComponent() {
    static const AudioComponent component = [] {
        const AudioComponentDescription description{kComponentType, kComponentSubtype,
                                                    kComponentManufacturer, 0, 0};
        return AudioComponentRegister(&description, CFSTR("Quavelle: linked"), kComponentVersion,
                                      &recordingFactory);
    }();
    return component;
}

// Base lets the same fixture serve plain tests and, with TestWithParam, the parameterized ones.
template <class Base = ::testing::Test>
class LinkedEffect : public EffectFixture<linkedComponent, Base> {
protected:
    void SetUp() override {
        // Has to run first: lastOpened is set only when recordingFactory runs, which takes an
        // opened instance.
        EffectFixture<linkedComponent, Base>::SetUp();
        ASSERT_NE(lastOpened, nullptr);
        // The SDK builds the object in the block's storage, behind the interface record.
        auto* block = reinterpret_cast<ausdk::AudioComponentPlugInInstance*>(lastOpened);
        // The object was constructed in raw storage, so the cast address alone may not be used as
        // a pointer to it; std::launder makes it one.
        component_ = std::launder(reinterpret_cast<QuavelleAUv2*>(&block->mInstanceStorage));
    }

    // Calls ProcessBufferLists directly, as the SDK would for one slice.
    OSStatus process(BufferList& in, BufferList& out, UInt32 frames) {
        // The flags are dropped afterwards; a test that cares about them calls ProcessBufferLists
        // itself. Passing one list as both in and out processes in place.
        AudioUnitRenderActionFlags flags = 0;
        return component_->ProcessBufferLists(flags, in.list(), out.list(), frames);
    }

    // Points into the instance's own storage, so it is not deleted here and is valid only as long
    // as that instance exists.
    QuavelleAUv2* component_ = nullptr;
};

using Component = LinkedEffect<>;

// Each pair is the value written to the parameter and the flag the engine should then hold.
class AdvancedFlagTest : public LinkedEffect<::testing::TestWithParam<std::pair<float, bool>>> {};

TEST_P(AdvancedFlagTest, IsOnOnlyAboveOneHalf) {
    const auto [value, expected] = GetParam();
    ASSERT_EQ(effect_->setParameter(kParamAdvanced, value), noErr);
    // A call without buffers carries no audio but still passes the parameters to the engine, which
    // is all this test needs.
    BufferList none(0);
    ASSERT_EQ(process(none, none, 64), noErr);
    EXPECT_EQ(component_->engine().advanced, expected);
}

INSTANTIATE_TEST_SUITE_P(Values, AdvancedFlagTest,
                         ::testing::Values(std::pair{0.0f, false}, std::pair{0.5f, false},
                                           std::pair{0.51f, true}, std::pair{1.0f, true}));

TEST_F(Component, NoBuffersStillHandsTheEngineEveryValue) {
    // Indexed by parameter ID. The values all differ, so two swapped parameters would show, and
    // each is an exact binary fraction, so the comparisons below can be exact. The last one, 1.0,
    // is above one half and turns the advanced flag on.
    const float values[7] = {4.0f, 0.25f, 0.75f, 0.125f, 0.875f, 0.375f, 1.0f};
    for (AudioUnitParameterID id = 0; id < 7; ++id)
        ASSERT_EQ(effect_->setParameter(id, values[id]), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);

    BufferList none(0);
    // A mixed bit pattern, so the check after the call would notice bits being cleared as well as
    // bits being added.
    AudioUnitRenderActionFlags flags = 0x1234;
    EXPECT_EQ(component_->ProcessBufferLists(flags, none.list(), none.list(), 512), noErr);
    EXPECT_EQ(flags, 0x1234u);
    const QuavelleDSP& dsp = component_->engine();
    EXPECT_EQ(dsp.rate, values[0]);
    EXPECT_EQ(dsp.depth, values[1]);
    EXPECT_EQ(dsp.random, values[2]);
    EXPECT_EQ(dsp.mix, values[3]);
    EXPECT_EQ(dsp.spread, values[4]);
    EXPECT_EQ(dsp.feedback, values[5]);
    EXPECT_TRUE(dsp.advanced);
    // The derived settings follow too.
    EXPECT_EQ(dsp.state().voices[0].lfo.rateHz, values[0]);
}

TEST_F(Component, ScratchBufferFollowsTheMaximumAtEachInitialize) {
    EXPECT_EQ(component_->scratchFrames(), 0u);
    ASSERT_EQ(effect_->setFormat(44100, 1, 1), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    // No maximum was set in this test, so this is the SDK's default slice limit.
    EXPECT_EQ(component_->scratchFrames(), 1156u);

    // The maximum can only be changed while the unit is uninitialized, hence the uninitialize
    // before each new value.
    ASSERT_EQ(AudioUnitUninitialize(effect_->unit()), noErr);
    EXPECT_EQ(component_->scratchFrames(), 1156u) << "cleanup keeps the buffer";
    ASSERT_EQ(effect_->setGlobalProperty(kAudioUnitProperty_MaximumFramesPerSlice, 4096), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    EXPECT_EQ(component_->scratchFrames(), 4096u);

    // Going down from 4096 to 300 shows that the size tracks the current maximum and not the
    // largest one seen so far.
    ASSERT_EQ(AudioUnitUninitialize(effect_->unit()), noErr);
    ASSERT_EQ(effect_->setGlobalProperty(kAudioUnitProperty_MaximumFramesPerSlice, 300), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    EXPECT_EQ(component_->scratchFrames(), 300u);
}

TEST_F(Component, MonoSliceLongerThanTheScratchBufferIsRefusedUntouched) {
    ASSERT_EQ(effect_->setFormat(44100, 1, 1), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    const std::size_t limit = component_->scratchFrames();

    // One frame over the limit, with the output prefilled with 7 so that any write is visible.
    Channels in = testSignal(1, limit + 1);
    Channels out(1, std::vector<float>(limit + 1, 7.0f));
    BufferList inList(in), outList(out);
    EXPECT_EQ(process(inList, outList, UInt32(limit + 1)), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_TRUE(std::all_of(out[0].begin(), out[0].end(), [](float s) { return s == 7.0f; }));

    // The same buffers at exactly the limit. With a limit of 1156, frames 0 to 1155 are written
    // and index 1156 must still hold the 7.
    EXPECT_EQ(process(inList, outList, UInt32(limit)), noErr);
    EXPECT_NE(out[0][0], 7.0f);
    EXPECT_EQ(out[0][limit], 7.0f) << "wrote past the slice";
}

TEST_F(Component, StereoInPlaceAndSeparateBuffersGiveTheSameOutput) {
    ASSERT_EQ(effect_->setFormat(48000, 2, 2), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    const Channels signal = testSignal(2, 1024);

    Channels shared = signal;
    BufferList sharedList(shared);
    ASSERT_EQ(process(sharedList, sharedList, 1024), noErr);
    // Without this, an effect that passed its input straight through would satisfy the comparison
    // below as well.
    ASSERT_NE(shared, signal);

    // The first run left its samples in the delay lines; unless they are cleared, the second run
    // would start from a different state and the outputs could not match exactly.
    ASSERT_EQ(component_->Reset(kAudioUnitScope_Global, 0), noErr);
    Channels in = signal;
    Channels out(2, std::vector<float>(1024, 9.0f));
    BufferList inList(in), outList(out);
    ASSERT_EQ(process(inList, outList, 1024), noErr);
    // Exact: the same engine run on the same samples from the same cleared state.
    EXPECT_EQ(out, shared);
    EXPECT_EQ(in, signal) << "the input buffers were written";
}

TEST_F(Component, MonoWithSeparateBuffersLeavesTheInput) {
    ASSERT_EQ(effect_->setFormat(44100, 1, 1), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    // Kept apart from the copy handed to the component, as the reference the input is compared
    // with afterwards.
    const Channels signal = testSignal(1, 512);
    Channels in = signal;
    Channels out(1, std::vector<float>(512, 9.0f));
    BufferList inList(in), outList(out);
    ASSERT_EQ(process(inList, outList, 512), noErr);
    EXPECT_EQ(in, signal);
    EXPECT_NE(out, signal);
}

TEST_F(Component, CocoaViewIsUnavailableWhileTheBundleIsNotLoaded) {
    const CFRef identifier(
        CFStringCreateWithCString(kCFAllocatorDefault, kBundleIdentifier, kCFStringEncodingUTF8),
        kCFAdopt);
    // A precondition: the lookup finds only bundles already known to this process, and if it found
    // this one the refusal below would not be put to the test.
    ASSERT_EQ(CFBundleGetBundleWithIdentifier(identifier.get()), nullptr);

    UInt32 size = 0;
    Boolean writable = true;
    // The property is still reported as present; only fetching its value fails.
    EXPECT_EQ(AudioUnitGetPropertyInfo(effect_->unit(), kAudioUnitProperty_CocoaUI,
                                       kAudioUnitScope_Global, 0, &size, &writable),
              noErr);
    // Zeroed so that the null checks at the end show that the failed call left no location or
    // class name behind.
    AudioUnitCocoaViewInfo info{};
    size = sizeof(info);
    EXPECT_EQ(AudioUnitGetProperty(effect_->unit(), kAudioUnitProperty_CocoaUI,
                                   kAudioUnitScope_Global, 0, &info, &size),
              kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(info.mCocoaAUViewBundleLocation, nullptr);
    EXPECT_EQ(info.mCocoaAUViewClass[0], nullptr);
}

TEST_F(Component, ParameterInfoErrorsWriteNothing) {
    // A valid ID in the wrong scope, a wrong scope with an ID that is out of range too, and the
    // first ID past the valid 0 to 6 in the right scope.
    const std::pair<AudioUnitScope, AudioUnitParameterID> refused[] = {
        {kAudioUnitScope_Input, 0}, {kAudioUnitScope_Output, 9}, {kAudioUnitScope_Global, 7}};
    for (const auto& [scope, id] : refused) {
        AudioUnitParameterInfo info;
        std::memset(&info, 0xA5, sizeof(info));
        AudioUnitParameterInfo untouched;
        // Copied as bytes, since an assignment need not carry over the padding that memcmp also
        // compares.
        std::memcpy(&untouched, &info, sizeof(info));
        EXPECT_NE(component_->GetParameterInfo(scope, id, info), noErr);
        EXPECT_EQ(std::memcmp(&info, &untouched, sizeof(info)), 0)
            << "scope " << scope << ", id " << id;
    }
}

TEST_F(Component, OffersMonoAndStereoOnly) {
    // A null pointer asks for the count alone; the second call also hands back the array, whose
    // length must be known before it is indexed.
    EXPECT_EQ(component_->SupportedNumChannels(nullptr), 2u);
    const AUChannelInfo* configs = nullptr;
    ASSERT_EQ(component_->SupportedNumChannels(&configs), 2u);
    ASSERT_NE(configs, nullptr);
    EXPECT_EQ(configs[0].inChannels, 1);
    EXPECT_EQ(configs[0].outChannels, 1);
    EXPECT_EQ(configs[1].inChannels, 2);
    EXPECT_EQ(configs[1].outChannels, 2);
}

// The defaults are acceptable values, so each case spoils one field and a refusal can be traced to
// it.
struct BadFormatCase {
    const char* name = "";
    UInt32 bytesPerFrame = 4;
    double sampleRate = 44100;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BadFormatCase& c, std::ostream* os) {
    *os << c.name;
}

class BadOutputFormatTest : public LinkedEffect<::testing::TestWithParam<BadFormatCase>> {};

// Formats the SDK's own checks would stop at the property call, put on the element directly
// to reach the component's guards.
TEST_P(BadOutputFormatTest, IsRefusedAtInitialize) {
    // Starts from the format already on the element, so nothing but the two fields under test can
    // cause the refusal.
    AudioStreamBasicDescription format = component_->Output(0).GetStreamFormat();
    format.mBytesPerFrame = GetParam().bytesPerFrame;
    format.mSampleRate = GetParam().sampleRate;
    ASSERT_EQ(component_->Output(0).SetStreamFormat(format), noErr);
    EXPECT_EQ(effect_->initialize(), kAudioUnitErr_FormatNotSupported);
}

// NaN fails every ordered comparison, so a guard has to be written to reject it, and 1e-300 passes
// a plain check for a positive rate. The names become test name suffixes and must be unique and
// purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Formats, BadOutputFormatTest,
                         ::testing::Values(BadFormatCase{"NoBytesPerFrame", 0, 44100},
                                           BadFormatCase{"NaNRate", 4, std::nan("")},
                                           BadFormatCase{"NegativeRate", 4, -48000},
                                           BadFormatCase{"TinyRate", 4, 1e-300},
                                           BadFormatCase{"ThreeMegahertz", 4, 3e6},
                                           BadFormatCase{"InfiniteRate", 4, HUGE_VAL}),
                         [](const auto& c) { return std::string(c.param.name); });

// Reset may come before any initialize and must then not allocate: the delay line and the scratch
// buffer both stay at length zero.
TEST_F(Component, ResetBeforeInitializeLeavesTheBuffersEmpty) {
    EXPECT_EQ(component_->Reset(kAudioUnitScope_Global, 0), noErr);
    EXPECT_TRUE(component_->engine().state().voices[0].delay.buffer.empty());
    EXPECT_EQ(component_->scratchFrames(), 0u);
}

TEST_F(Component, CleanupClearsTheEngineButKeepsItsBuffers) {
    // Feedback has to be above zero for the stored feedback sample to become nonzero during the
    // render.
    ASSERT_EQ(effect_->setParameter(kParamFeedback, 0.5f), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    Channels out;
    ASSERT_EQ(effect_->renderInSlices(testSignal(2, 4096), 512, out), noErr);
    const std::size_t length = component_->engine().state().voices[0].delay.buffer.size();
    ASSERT_GT(length, 0u);
    // Proves there was state to clear; otherwise the zeros checked after cleanup would mean
    // nothing.
    ASSERT_NE(component_->engine().state().feedbackL, 0.0f);

    ASSERT_EQ(AudioUnitUninitialize(effect_->unit()), noErr);
    const QuavelleDSP& dsp = component_->engine();
    EXPECT_EQ(dsp.state().feedbackL, 0.0f);
    EXPECT_EQ(dsp.state().feedbackR, 0.0f);
    for (const ChorusVoice& voice : dsp.state().voices) {
        // An unchanged length together with all-zero samples distinguishes clearing the delay line
        // from releasing it.
        EXPECT_EQ(voice.delay.buffer.size(), length);
        EXPECT_TRUE(std::all_of(voice.delay.buffer.begin(), voice.delay.buffer.end(),
                                [](float s) { return s == 0.0f; }));
    }
}

} // namespace
} // namespace Quavelle::Test
