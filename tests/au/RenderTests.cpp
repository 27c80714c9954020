// Rendering through the bundle: what a host hears must be exactly the chorus engine's output
// for the same parameters and slicing, and reset and bypass must start the engine afresh.
#include "BundleComponent.h"
#include "EffectFixture.h"
#include "dsp/QuavelleDSP.h"
#include "params/ParamInfo.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <string>

namespace Quavelle::Test {
namespace {

using Parameters = std::array<float, 7>;

// Position i holds the value for parameter ID i. RenderTest and engineRender both rely on that
// order.
constexpr Parameters kDefaults{1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};

// The engine driven directly, the way the effect is specified to drive it: prepared and
// cleared at initialisation, given the parameters before every slice.
Channels engineRender(const Channels& in, double sampleRate, const Parameters& p,
                      std::size_t sliceFrames) {
    // A new engine for each call, so no state carries over from one case to another.
    QuavelleDSP dsp;
    dsp.setSampleRate(sampleRate);
    dsp.clearState();
    // The copy gives the output its channel count and length. The engine always reads in and
    // writes out, so even the in-place cases are checked against a reference made with separate
    // buffers.
    Channels out = in;
    // The mono call also writes a second output that a one-channel result has no place for. The
    // buffer holds a full slice, which is the most any call writes.
    std::vector<float> discarded(sliceFrames);
    for (std::size_t start = 0; start < in[0].size(); start += sliceFrames) {
        // The last slice is shortened to what is left: 6000 frames in slices of 512 give 11 full
        // slices and one of 368.
        const int n = int(std::min(sliceFrames, in[0].size() - start));
        dsp.rate = p[0];
        dsp.depth = p[1];
        dsp.random = p[2];
        dsp.mix = p[3];
        dsp.spread = p[4];
        dsp.feedback = p[5];
        // The engine takes a switch where the host has a float, so anything above 0.5 turns it on.
        // The out-of-range case's 3.0 therefore counts as on.
        dsp.advanced = p[6] > 0.5f;
        dsp.updateParameters();
        if (in.size() == 2)
            dsp.processStereo(&in[0][start], &in[1][start], &out[0][start], &out[1][start], n);
        else
            dsp.process(&in[0][start], &out[0][start], discarded.data(), n);
    }
    return out;
}

// Index of the first sample where the two differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Different lengths are reported as a difference at index 0, so they cannot be mistaken for a
    // match.
    if (a.size() != b.size())
        return 0;
    // A NaN on either side counts as a difference because it compares equal to nothing, itself
    // included.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return long(i);
    return -1;
}

// One rendering setup. The same slice length drives both the effect and the reference engine,
// since the parameters are applied again at each slice.
struct RenderCase {
    const char* name = "";
    UInt32 channels = 2;
    double sampleRate = 44100;
    Parameters parameters = kDefaults;
    std::size_t sliceFrames = 512;
    bool inPlace = true;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

// The slice lengths of 37 and 1156 do not divide the 6000-frame signal, so those cases end in
// short slices of 6 and 220 frames.
const RenderCase kRenderCases[] = {
    {"MonoDefaults", 1, 44100, kDefaults, 512, true},
    {"StereoDefaults", 2, 48000, kDefaults, 512, true},
    {"StereoSeparateBuffersOddSlices",
     2,
     96000,
     {3.5f, 0.8f, 0.9f, 0.7f, 1.0f, 0.4f, 1.0f},
     37,
     false},
    {"MonoSeparateBuffersFullSlices",
     1,
     48000,
     {0.3f, 1.0f, 0.1f, 0.8f, 0.0f, 0.25f, 0.0f},
     1156,
     false},
    // Values outside the ranges reach the engine as they are.
    {"StereoOutOfRange", 2, 44100, {25.0f, 1.5f, 2.0f, 0.9f, -0.5f, 0.7f, 3.0f}, 256, true},
    {"MonoOutOfRangeSingleFrames", 1, 22050, {0.01f, 1.2f, 0.0f, 1.0f, 0.5f, 0.6f, 0.0f}, 1, true},
};

class RenderTest : public EffectFixture<bundleComponent, ::testing::TestWithParam<RenderCase>> {};

TEST_P(RenderTest, EqualsTheEngineDrivenDirectly) {
    const RenderCase& c = GetParam();
    // The in-place setting, format and parameters are all in place before initialisation, so the
    // first slice already runs with the values of the case.
    ASSERT_EQ(effect_->setGlobalProperty(kAudioUnitProperty_InPlaceProcessing, c.inPlace), noErr);
    ASSERT_EQ(effect_->setFormat(c.sampleRate, c.channels, c.channels), noErr);
    for (AudioUnitParameterID id = 0; id < 7; ++id)
        ASSERT_EQ(effect_->setParameter(id, c.parameters[id]), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);

    // Single-frame slices need one render call per frame, so that case uses 700 frames instead of
    // 6000.
    const Channels in = testSignal(c.channels, c.sliceFrames == 1 ? 700 : 6000);
    Channels out;
    ASSERT_EQ(effect_->renderInSlices(in, c.sliceFrames, out), noErr);

    const Channels expected = engineRender(in, c.sampleRate, c.parameters, c.sliceFrames);
    ASSERT_EQ(out.size(), expected.size());
    // If the engine returned its input unchanged, an effect that merely passed audio through would
    // also match, so such a case is rejected.
    ASSERT_NE(expected, in) << "the case does not exercise the effect";
    // Exact: both sides run the same engine code on the same samples in the same order.
    for (std::size_t ch = 0; ch < out.size(); ++ch)
        EXPECT_EQ(firstDifference(out[ch], expected[ch]), -1) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenderTest, ::testing::ValuesIn(kRenderCases),
                         [](const auto& c) { return std::string(c.param.name); });

// One way of clearing an effect that is already initialised and has rendered. The callable returns
// the first failing status, or noErr.
struct ClearCase {
    const char* name = "";
    std::function<OSStatus(EffectHost&)> clear;
};

void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.name;
}

class ClearTest : public EffectFixture<bundleComponent, ::testing::TestWithParam<ClearCase>> {};

// After the engine has run, clearing it must make the next slice sound like that of a fresh
// instance cleared the same way (a bypass switched off fades in from the input): the history
// leaves no trace.
TEST_P(ClearTest, NextSliceSoundsLikeAFreshInstance) {
    const Channels history = testSignal(2, 3000);
    const Channels probe = framesOf(testSignal(2, 1500), 1000, 500);

    EffectHost fresh(bundleComponent());
    for (EffectHost* host : {effect_.get(), &fresh}) {
        ASSERT_EQ(host->setParameter(5, 0.4f), noErr);
        ASSERT_EQ(host->initialize(), noErr);
    }
    Channels out;
    ASSERT_EQ(effect_->renderInSlices(history, 512, out), noErr);

    Channels continued;
    {
        EffectHost twin(bundleComponent());
        ASSERT_EQ(twin.setParameter(5, 0.4f), noErr);
        ASSERT_EQ(twin.initialize(), noErr);
        ASSERT_EQ(twin.renderInSlices(history, 512, out), noErr);
        ASSERT_EQ(twin.render(probe, continued), noErr);
    }

    ASSERT_EQ(GetParam().clear(*effect_), noErr);
    ASSERT_EQ(GetParam().clear(fresh), noErr);
    Channels cleared, first;
    ASSERT_EQ(effect_->render(probe, cleared), noErr);
    ASSERT_EQ(fresh.render(probe, first), noErr);
    ASSERT_NE(continued, first) << "the history leaves no trace; the test proves nothing";
    EXPECT_EQ(cleared, first);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClearTest,
    ::testing::Values(ClearCase{"Reset", [](EffectHost& h) { return h.reset(); }},
                      ClearCase{"BypassOnAndOff",
                                [](EffectHost& h) {
                                    Channels out;
                                    // Each step runs only if the one before it succeeded, so the
                                    // first failing status is what the test sees. A slice is
                                    // rendered while bypass is on, so the switch back happens
                                    // after bypass has actually been used.
                                    OSStatus s =
                                        h.setGlobalProperty(kAudioUnitProperty_BypassEffect, 1);
                                    if (s == noErr)
                                        s = h.render(testSignal(2, 256), out);
                                    if (s == noErr)
                                        s = h.setGlobalProperty(kAudioUnitProperty_BypassEffect, 0);
                                    return s;
                                }},
                      ClearCase{"UninitializeAndInitialize",
                                [](EffectHost& h) {
                                    // The fresh instance runs with feedback at 0.4, so a match
                                    // also requires the parameter values to survive this round
                                    // trip.
                                    const OSStatus s = AudioUnitUninitialize(h.unit());
                                    return s == noErr ? h.initialize() : s;
                                }}),
    [](const auto& c) { return std::string(c.param.name); });

// ---- What hosts read of a render besides the samples ----

using BundleEffect = EffectFixture<bundleComponent>;

// A host's bypass switched on and off while a chord sounds: the engine crossfades to the input
// before the SDK passes it, and fades in again after the reset, so no slice boundary steps by
// more than twice the chord's own largest step.
TEST_F(BundleEffect, BypassSwitchedWhileRenderingDoesNotClick) {
    constexpr int kSlice = 256;
    constexpr int kSlices = 120;
    Channels chord(2, std::vector<float>(kSlice * kSlices));
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < chord[c].size(); ++i) {
            const double t = double(i) / 44100.0;
            chord[c][i] = float(0.15 * (std::sin(2 * std::numbers::pi * 220.0 * t + c) +
                                        std::sin(2 * std::numbers::pi * 277.18 * t) +
                                        std::sin(2 * std::numbers::pi * 329.63 * t)));
        }
    ASSERT_EQ(effect_->initialize(), noErr);
    Channels out(2);
    for (int slice = 0; slice < kSlices; ++slice) {
        if (slice == 40 || slice == 80) {
            ASSERT_EQ(effect_->setGlobalProperty(kAudioUnitProperty_BypassEffect, slice == 40),
                      noErr);
        }
        Channels piece;
        ASSERT_EQ(effect_->render(framesOf(chord, std::size_t(slice) * kSlice, kSlice), piece),
                  noErr);
        for (std::size_t c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), piece[c].begin(), piece[c].end());
    }
    const auto largestStep = [](const std::vector<float>& x, std::size_t from) {
        float largest = 0;
        for (std::size_t i = from + 1; i < x.size(); ++i)
            largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
        return largest;
    };
    const float own = std::max(largestStep(chord[0], 0), largestStep(chord[1], 0));
    const std::size_t from = std::size_t(39) * kSlice;
    EXPECT_LE(std::max(largestStep(out[0], from), largestStep(out[1], from)), 2.0f * own);
    // Once the crossfade has ended, the SDK passes the input as it is.
    for (std::size_t c = 0; c < 2; ++c)
        EXPECT_TRUE(std::equal(out[c].begin() + 50 * kSlice, out[c].begin() + 80 * kSlice,
                               chord[c].begin() + 50 * kSlice));
}

bool silent(const Channels& channels) {
    for (const auto& channel : channels)
        for (float sample : channel)
            if (sample != 0.0f)
                return false;
    return true;
}

// A host that flags its input as silence must not be told the output is silent while the
// delayed voices and the feedback still sound in it; once the tail has died the flag stands.
TEST_F(BundleEffect, SilentInputLeavesTheSoundingTailUnflagged) {
    ASSERT_EQ(effect_->setParameter(kParamFeedback, 0.4f), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    Channels out;
    ASSERT_EQ(effect_->renderInSlices(testSignal(2, 4096), 512, out), noErr);

    effect_->setInputFlags(kAudioUnitRenderAction_OutputIsSilence);
    const Channels zeros(2, std::vector<float>(512, 0.0f));
    int sounding = 0;
    int flaggedSilent = 0;
    for (int slice = 0; slice < 2000 && flaggedSilent == 0; ++slice) {
        ASSERT_EQ(effect_->render(zeros, out), noErr);
        const bool flagged =
            (effect_->lastRenderFlags() & kAudioUnitRenderAction_OutputIsSilence) != 0;
        ASSERT_EQ(flagged, silent(out)) << "slice " << slice << " after the input stopped";
        sounding += flagged ? 0 : 1;
        flaggedSilent += flagged ? 1 : 0;
    }
    EXPECT_GT(sounding, 0) << "no tail: the test proves nothing";
    EXPECT_EQ(flaggedSilent, 1) << "the output never fell silent";
}

// A host that feeds one output to two inputs pulls it twice at one sample time: both get the
// same slice, the input is pulled once, and the engine does not run twice.
TEST_F(BundleEffect, ASecondRenderAtTheSameTimeGivesTheSameSlice) {
    ASSERT_EQ(effect_->setParameter(kParamFeedback, 0.3f), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    const Channels signal = testSignal(2, 3 * 512);
    Channels first, second, next, expectedNext;
    ASSERT_EQ(effect_->render(framesOf(signal, 0, 512), first), noErr);
    effect_->repeatSampleTime();
    ASSERT_EQ(effect_->render(framesOf(signal, 512, 512), second), noErr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(effect_->pulls(), 1u);
    ASSERT_EQ(effect_->render(framesOf(signal, 512, 512), next), noErr);

    EffectHost once(bundleComponent());
    ASSERT_EQ(once.setParameter(kParamFeedback, 0.3f), noErr);
    ASSERT_EQ(once.initialize(), noErr);
    ASSERT_EQ(once.render(framesOf(signal, 0, 512), first), noErr);
    ASSERT_EQ(once.render(framesOf(signal, 512, 512), expectedNext), noErr);
    EXPECT_EQ(next, expectedNext) << "the repeated render ran the engine";

    // After Reset the same time renders afresh.
    ASSERT_EQ(effect_->reset(), noErr);
    effect_->repeatSampleTime();
    ASSERT_EQ(effect_->render(framesOf(signal, 1024, 512), second), noErr);
    EXPECT_EQ(effect_->pulls(), 3u);
}

TEST_F(BundleEffect, ReportsItsTailReadOnly) {
    UInt32 size = 0;
    Boolean writable = true;
    ASSERT_EQ(AudioUnitGetPropertyInfo(effect_->unit(), kAudioUnitProperty_TailTime,
                                       kAudioUnitScope_Global, 0, &size, &writable),
              noErr);
    EXPECT_EQ(size, sizeof(Float64));
    EXPECT_FALSE(writable);
    Float64 tail = 0;
    ASSERT_EQ(AudioUnitGetProperty(effect_->unit(), kAudioUnitProperty_TailTime,
                                   kAudioUnitScope_Global, 0, &tail, &size),
              noErr);
    const Float64 other = 1.0;
    EXPECT_NE(AudioUnitSetProperty(effect_->unit(), kAudioUnitProperty_TailTime,
                                   kAudioUnitScope_Global, 0, &other, sizeof other),
              noErr);
    EXPECT_EQ(AudioUnitGetPropertyInfo(effect_->unit(), kAudioUnitProperty_TailTime,
                                       kAudioUnitScope_Output, 0, &size, &writable),
              kAudioUnitErr_InvalidScope);

    // At the largest feedback and the slowest, deepest sweep (the longest ring measured), a
    // full-scale low tone dies below -100 dBFS well within the tail.
    const double rate = 44100;
    for (const auto& [id, value] :
         {std::pair{kParamRate, 0.1f}, std::pair{kParamDepth, 0.0f}, std::pair{kParamMix, 1.0f},
          std::pair{kParamFeedback, 0.5f}, std::pair{kParamAdvanced, 1.0f}})
        ASSERT_EQ(effect_->setParameter(id, value), noErr);
    ASSERT_EQ(effect_->initialize(), noErr);
    Channels tone(2, std::vector<float>(22050));
    for (std::size_t i = 0; i < tone[0].size(); ++i)
        tone[0][i] = tone[1][i] = float(std::sin(2 * 3.141592653589793 * 20 * double(i) / rate));
    Channels out;
    ASSERT_EQ(effect_->renderInSlices(tone, 512, out), noErr);
    const Channels zeros(2, std::vector<float>(512, 0.0f));
    double lastAudible = 0;
    for (std::size_t slice = 0; double(slice) * 512 < (tail + 1) * rate; ++slice) {
        ASSERT_EQ(effect_->render(zeros, out), noErr);
        for (const auto& channel : out)
            for (std::size_t i = 0; i < channel.size(); ++i)
                if (std::abs(channel[i]) >= 1e-5f)
                    lastAudible = (double(slice) * 512 + double(i) + 1) / rate;
    }
    EXPECT_GT(lastAudible, 0.1) << "no tail: the test proves nothing";
    EXPECT_LT(lastAudible, tail);
}

AudioUnitParameterEvent ramp(AudioUnitParameterID id, SInt32 start, UInt32 duration, float from,
                             float to) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = id;
    event.eventType = kParameterEvent_Ramped;
    event.eventValues.ramp = {start, duration, from, to};
    return event;
}

AudioUnitParameterEvent immediate(AudioUnitParameterID id, UInt32 offset, float value) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.parameter = id;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate = {offset, value};
    return event;
}

struct RampCase {
    const char* name = "";
    std::vector<AudioUnitParameterEvent> events;
    float mixAfter = 0;
};

void PrintTo(const RampCase& c, std::ostream* os) {
    *os << c.name;
}

// The component applies ramps itself (Apple's SDK leaves them to the unit): a parameter holds,
// after the slice, the value of its latest event.
const RampCase kRampCases[] = {
    {"EndsInTheSlice", {ramp(kParamMix, 0, 256, 0.0f, 1.0f)}, 1.0f},
    {"BegunInAnEarlierSlice", {ramp(kParamMix, -256, 512, 0.0f, 1.0f)}, 1.0f},
    {"CutByALaterImmediate",
     {ramp(kParamMix, 0, 1024, 0.0f, 1.0f), immediate(kParamMix, 128, 0.25f)},
     0.25f},
    {"AfterAnEarlierImmediate",
     {immediate(kParamMix, 0, 0.25f), ramp(kParamMix, 64, 128, 0.5f, 0.75f)},
     0.75f},
};

class RampTest : public EffectFixture<bundleComponent, ::testing::TestWithParam<RampCase>> {};

TEST_P(RampTest, HoldsTheLatestEventsValue) {
    const RampCase& c = GetParam();
    ASSERT_EQ(effect_->initialize(), noErr);
    ASSERT_EQ(
        AudioUnitScheduleParameters(effect_->unit(), c.events.data(), UInt32(c.events.size())),
        noErr);
    Channels out;
    ASSERT_EQ(effect_->render(testSignal(2, 512), out), noErr);
    EXPECT_EQ(effect_->parameter(kParamMix), c.mixAfter);
}

INSTANTIATE_TEST_SUITE_P(Schedules, RampTest, ::testing::ValuesIn(kRampCases),
                         [](const auto& c) { return std::string(c.param.name); });

// A ramp is heard: the slice differs from one rendered at the ramp's first value throughout.
TEST_F(BundleEffect, ARampChangesTheSliceItRunsIn) {
    EffectHost steady(bundleComponent());
    for (EffectHost* host : {effect_.get(), &steady}) {
        ASSERT_EQ(host->setParameter(kParamMix, 0.0f), noErr);
        ASSERT_EQ(host->initialize(), noErr);
    }
    const AudioUnitParameterEvent event = ramp(kParamMix, 0, 256, 0.0f, 1.0f);
    ASSERT_EQ(AudioUnitScheduleParameters(effect_->unit(), &event, 1), noErr);
    const Channels in = testSignal(2, 512);
    Channels ramped, flat;
    ASSERT_EQ(effect_->render(in, ramped), noErr);
    ASSERT_EQ(steady.render(in, flat), noErr);
    EXPECT_NE(ramped, flat);
}

} // namespace
} // namespace Quavelle::Test
