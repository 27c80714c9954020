// Rendering through the bundle: what a host hears must be exactly the chorus engine's output
// for the same parameters and slicing, and reset and bypass must start the engine afresh.
#include "BundleComponent.h"
#include "EffectFixture.h"
#include "dsp/QuavelleDSP.h"

#include <array>
#include <cstddef>
#include <functional>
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

// After the engine has run, clearing it must make the next slice sound like a fresh
// instance's first one.
TEST_P(ClearTest, NextSliceSoundsLikeAFreshInstance) {
    const Channels history = testSignal(2, 3000);
    // The probe is frames 1000 to 1499 of a longer signal, so it starts in the middle of the
    // waveform rather than at its beginning.
    const Channels probe = framesOf(testSignal(2, 1500), 1000, 500);

    // The reference instance is set up like effect_ but renders nothing before the probe.
    EffectHost fresh(bundleComponent());
    for (EffectHost* host : {effect_.get(), &fresh}) {
        // Feedback sends earlier output round again, which strengthens the trace the history
        // leaves for the clearing to remove.
        ASSERT_EQ(host->setParameter(5, 0.4f), noErr);
        ASSERT_EQ(host->initialize(), noErr);
    }
    Channels out;
    ASSERT_EQ(effect_->renderInSlices(history, 512, out), noErr);

    Channels continued;
    {
        // A control that plays the history and then the probe with no clearing between them. It
        // needs a host of its own, because rendering the probe on effect_ would change the state
        // that is about to be cleared.
        EffectHost twin(bundleComponent());
        ASSERT_EQ(twin.setParameter(5, 0.4f), noErr);
        ASSERT_EQ(twin.initialize(), noErr);
        ASSERT_EQ(twin.renderInSlices(history, 512, out), noErr);
        ASSERT_EQ(twin.render(probe, continued), noErr);
    }

    // No render may come between this call and the probe, since the first slice after clearing is
    // the one being compared.
    ASSERT_EQ(GetParam().clear(*effect_), noErr);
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

} // namespace
} // namespace Quavelle::Test
