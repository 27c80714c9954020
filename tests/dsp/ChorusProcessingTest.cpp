// The sample loop: mix, spread, pan, delays, feedback, block handling and aliasing.
#include "ChorusTestSupport.h"
#include "dsp/EngineParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quavelle::Test {
namespace {

constexpr int kFrames = 4800;

// The 10 Hz high-pass run on its own from the engine's coefficients.
std::vector<float> highPassed(const Biquad& design, const std::vector<float>& in) {
    Biquad f = design;
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double x = in[i];
        const double y = f.output(x);
        f.advance(x, y);
        out[i] = static_cast<float>(y);
    }
    return out;
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float largest = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

// The exact renderers give the high-passed input bit for bit; the fast ones carry the filter's
// state through fused multiply-adds, which moves the last bit of some samples.
TEST(ChorusMix, ZeroGivesTheHighPassedInput) {
    const auto inL = material(kFrames, 0);
    const auto inR = material(kFrames, 1);
    for (const RenderPath& path : everyRenderPath()) {
        SCOPED_TRACE(path.name);
        QuavelleDSP dsp = preparedEngine(48000.0, {.mix = 0.0f, .feedback = 0.3f});
        const Biquad design = dsp.state().highPassL;
        const Stereo out = renderInBlocks(dsp, path, true, inL, inR, kFrames);
        const Stereo expected{highPassed(design, inL), highPassed(design, inR)};
        if (path.exact) {
            EXPECT_EQ(out.left, expected.left);
            EXPECT_EQ(out.right, expected.right);
        } else {
            EXPECT_LE(largestDifference(out.left, expected.left), 1e-7f);
            EXPECT_LE(largestDifference(out.right, expected.right), 1e-7f);
        }
        EXPECT_NE(dsp.state().feedbackL, 0.0f) << "the wet path keeps running";
    }
}

TEST(ChorusMix, HalfGivesSevenTenthsOfDryPlusWet) {
    const auto inL = material(kFrames, 0);
    const auto inR = material(kFrames, 1);
    QuavelleDSP dryEngine = preparedEngine(48000.0, {.mix = 0.0f});
    QuavelleDSP wetEngine = preparedEngine(48000.0, {.mix = 1.0f});
    QuavelleDSP halfEngine = preparedEngine(48000.0, {.mix = 0.5f});
    const Stereo dry = runStereo(dryEngine, inL, inR);
    const Stereo wet = runStereo(wetEngine, inL, inR);
    const Stereo half = runStereo(halfEngine, inL, inR);
    // The wet path does not depend on mix; at mix 1 the output is wet x (1 - 3.5e-8).
    // Single-precision rounding of the crossfade and the gain allows a few ulps.
    for (int i = 0; i < kFrames; ++i) {
        const float expected = 0.7f * (dry.left[i] + wet.left[i]);
        ASSERT_NEAR(half.left[i], expected, 1e-6f + 4e-7f * std::fabs(expected)) << i;
        const float expectedR = 0.7f * (dry.right[i] + wet.right[i]);
        ASSERT_NEAR(half.right[i], expectedR, 1e-6f + 4e-7f * std::fabs(expectedR)) << i;
    }
}

TEST(ChorusDelays, DepthZeroReadsEveryVoiceAtItsBaseDelay) {
    // At 48 kHz the base delays are whole samples (336, 576, 864, 1200). A delay of D returns
    // the delay input written D - 1 frames earlier, unsmeared, scaled by 0.65 and by the pan
    // gain cos(pi/4) of random = 0. The bound covers single-precision summation order.
    QuavelleDSP dsp =
        preparedEngine(48000.0, {.depth = 0.0f, .random = 0.0f, .mix = 1.0f, .spread = 1.0f});
    std::vector<float> in(1400, 0.0f);
    in[0] = 1.0f;
    const std::vector<float> u = highPassed(dsp.state().highPassL, in); // the delay input
    const Stereo out = runStereo(dsp, in, in);
    const float gain = kWetScale * std::cos(std::numbers::pi_v<float> / 4);
    for (int n = 0; n < 1400; ++n) {
        float expected = 0.0f;
        for (int delay : {336, 576, 864, 1200})
            if (n >= delay - 1)
                expected += gain * u[n - (delay - 1)];
        ASSERT_NEAR(out.left[n], expected, 2e-6f) << n;
        ASSERT_NEAR(out.right[n], expected, 2e-6f) << n;
    }
    EXPECT_GT(out.left[335], 0.4f);
}

TEST(ChorusDelays, FractionalDelayInterpolatesLinearly) {
    // At 44.1 kHz voice 0 waits 44.1 x 7 = 308.7 samples: each input sample is split between
    // 307 frames later (weight 0.3) and 308 frames later (weight 0.7); the other voices start
    // after 528 frames. Single-precision read positions keep the fraction to about 2e-5.
    QuavelleDSP dsp =
        preparedEngine(44100.0, {.depth = 0.0f, .random = 0.0f, .mix = 1.0f, .spread = 1.0f});
    std::vector<float> in(520, 0.0f);
    in[0] = 1.0f;
    const std::vector<float> u = highPassed(dsp.state().highPassL, in);
    const Stereo out = runStereo(dsp, in, in);
    const float gain = kWetScale * std::cos(std::numbers::pi_v<float> / 4);
    for (int n = 0; n < 520; ++n) {
        const float older = n >= 308 ? u[n - 308] : 0.0f;
        const float newer = n >= 307 ? u[n - 307] : 0.0f;
        ASSERT_NEAR(out.left[n], gain * (0.3f * newer + 0.7f * older), 3e-5f) << n;
    }
    EXPECT_GT(out.left[308], 0.3f);
}

TEST(ChorusPan, RandomZeroSendsEveryTapEquallyToBothSides) {
    const auto inL = material(kFrames, 0);
    // The same input on both sides, so the dry signals cannot tell the channels apart.
    QuavelleDSP centred = preparedEngine(48000.0, {.random = 0.0f, .mix = 1.0f, .spread = 1.0f});
    const Stereo out = runStereo(centred, inL, inL);
    EXPECT_EQ(out.left, out.right);

    QuavelleDSP drifting = preparedEngine(48000.0, {.random = 1.0f, .mix = 1.0f, .spread = 1.0f});
    const Stereo wide = runStereo(drifting, inL, inL);
    EXPECT_NE(wide.left, wide.right);
}

TEST(ChorusSpread, ZeroMakesBothWetChannelsEqual) {
    const auto inL = material(kFrames, 0);
    QuavelleDSP stereo = preparedEngine(48000.0, {.random = 1.0f, .mix = 1.0f, .spread = 0.0f});
    const Stereo out = runStereo(stereo, inL, inL);
    EXPECT_EQ(out.left, out.right);

    QuavelleDSP full = preparedEngine(48000.0, {.random = 1.0f, .mix = 1.0f, .spread = 1.0f});
    EXPECT_NE(runStereo(full, inL, inL).left, out.left);

    QuavelleDSP mono = preparedEngine(48000.0, {.random = 1.0f, .mix = 0.5f, .spread = 0.0f});
    const Stereo monoOut = runMono(mono, inL);
    EXPECT_EQ(monoOut.left, monoOut.right);
}

TEST(ChorusHighPass, RemovesAConstantFromDryAndWet) {
    QuavelleDSP dsp = preparedEngine(48000.0, {.feedback = 0.5f});
    const std::vector<float> dc(3 * 48000, 0.5f);
    const Stereo out = runStereo(dsp, dc, dc);
    // After three seconds the 10 Hz section has decayed far below audibility.
    for (int i = 3 * 48000 - 1000; i < 3 * 48000; ++i) {
        ASSERT_NEAR(out.left[i], 0.0f, 1e-6f) << i;
        ASSERT_NEAR(out.right[i], 0.0f, 1e-6f) << i;
    }
}

TEST(ChorusSilence, ClearedEngineOutputsExactZeros) {
    QuavelleDSP dsp = preparedEngine(48000.0, {.feedback = 0.5f});
    runStereo(dsp, material(kFrames, 0), material(kFrames, 1));
    dsp.clearState();
    const std::vector<float> silence(kFrames, 0.0f);
    const Stereo out = runStereo(dsp, silence, silence);
    EXPECT_EQ(out.left, silence);
    EXPECT_EQ(out.right, silence);
}

// Peak of the fed-back signal relative to the peak of the wet signal for a sine at f.
double feedbackToWetRatio(double frequency) {
    QuavelleDSP dsp = preparedEngine(48000.0, {.random = 0.0f, .mix = 1.0f, .spread = 1.0f});
    const float loud = 1.0f + std::sin(kPiSingle) * kLoudnessBump;
    float peakWet = 0.0f;
    float peakFeedback = 0.0f;
    for (int i = 0; i < 9600; ++i) {
        const float x =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * i / 48000.0));
        float outL = 0.0f;
        float outR = 0.0f;
        dsp.processStereo(&x, &x, &outL, &outR, 1);
        if (i > 4800) {
            peakWet = std::max(peakWet, std::fabs(outL / loud));
            peakFeedback = std::max(peakFeedback, std::fabs(dsp.state().feedbackL));
        }
    }
    return peakFeedback / peakWet;
}

TEST(ChorusFeedback, IsTheLowPassedWetSignal) {
    EXPECT_NEAR(feedbackToWetRatio(200.0), 1.0, 0.01);
    // The low-pass acts on the feedback only: at 20 kHz the wet output stays strong while
    // the fed-back signal is some 16 dB down.
    EXPECT_LT(feedbackToWetRatio(20000.0), 0.25);
}

TEST(ChorusFeedback, ChangesTheOutputOnlyWhenNonZero) {
    const auto in = material(kFrames, 0);
    QuavelleDSP none = preparedEngine(48000.0, {.feedback = 0.0f});
    QuavelleDSP some = preparedEngine(48000.0, {.feedback = 0.5f});
    const Stereo a = runMono(none, in);
    const Stereo b = runMono(some, in);
    EXPECT_NE(none.state().feedbackL, 0.0f) << "the memory is updated even at feedback 0";
    // Before the shortest delay has elapsed nothing can have been fed back.
    EXPECT_TRUE(std::equal(a.left.begin(), a.left.begin() + 330, b.left.begin()));
    EXPECT_NE(a.left, b.left);
}

TEST(ChorusBlocks, SplittingABlockGivesTheSameOutput) {
    const auto inL = material(kFrames, 0);
    const auto inR = material(kFrames, 1);
    const Params p{.rate = 7.0f, .depth = 1.0f, .random = 1.0f, .feedback = 0.5f};
    QuavelleDSP whole = preparedEngine(48000.0, p);
    QuavelleDSP split = preparedEngine(48000.0, p);
    const Stereo expected = runStereo(whole, inL, inR);
    Stereo got{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    int done = 0;
    for (int size : {1, 7, 64, 0, -3, 511, 1156}) {
        split.processStereo(inL.data() + done, inR.data() + done, got.left.data() + done,
                            got.right.data() + done, size);
        done += std::max(size, 0);
    }
    split.processStereo(inL.data() + done, inR.data() + done, got.left.data() + done,
                        got.right.data() + done, kFrames - done);
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.right, expected.right);
}

TEST(ChorusBlocks, NonPositiveFrameCountsTouchNothing) {
    QuavelleDSP dsp = preparedEngine(48000.0);
    runStereo(dsp, material(100, 0), material(100, 1));
    const QuavelleDSP before = dsp;
    float sentinel[2] = {42.0f, 42.0f};
    dsp.processStereo(sentinel, sentinel, sentinel, sentinel + 1, 0);
    dsp.process(sentinel, sentinel, sentinel + 1, -1);
    EXPECT_EQ(sentinel[0], 42.0f);
    EXPECT_EQ(sentinel[1], 42.0f);
    EXPECT_EQ(dsp.state().voices[3].delay.writeIndex, before.state().voices[3].delay.writeIndex);
    EXPECT_EQ(dsp.state().voices[3].drift.phase, before.state().voices[3].drift.phase);
    EXPECT_EQ(dsp.state().highPassL.z1, before.state().highPassL.z1);
    EXPECT_EQ(dsp.state().feedbackR, before.state().feedbackR);
}

TEST(ChorusAliasing, InPlaceEqualsSeparateBuffers) {
    const auto inL = material(kFrames, 0);
    const auto inR = material(kFrames, 1);
    QuavelleDSP separate = preparedEngine(48000.0, {.feedback = 0.3f});
    QuavelleDSP inPlace = preparedEngine(48000.0, {.feedback = 0.3f});
    const Stereo expected = runStereo(separate, inL, inR);
    std::vector<float> l = inL;
    std::vector<float> r = inR;
    inPlace.processStereo(l.data(), r.data(), l.data(), r.data(), kFrames);
    EXPECT_EQ(l, expected.left);
    EXPECT_EQ(r, expected.right);

    QuavelleDSP monoSeparate = preparedEngine(48000.0);
    QuavelleDSP monoInPlace = preparedEngine(48000.0);
    const Stereo monoExpected = runMono(monoSeparate, inL);
    std::vector<float> m = inL;
    std::vector<float> right(kFrames);
    monoInPlace.process(m.data(), m.data(), right.data(), kFrames);
    EXPECT_EQ(m, monoExpected.left);
    EXPECT_EQ(right, monoExpected.right);
}

TEST(ChorusAdvanced, HasNoEffectOnTheSound) {
    const auto inL = material(kFrames, 0);
    const auto inR = material(kFrames, 1);
    QuavelleDSP basic = preparedEngine(48000.0, {.advanced = false});
    QuavelleDSP advanced = preparedEngine(48000.0, {.advanced = true});
    const Stereo a = runStereo(basic, inL, inR);
    const Stereo b = runStereo(advanced, inL, inR);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(ChorusUnprepared, OutputsTheDryPathAlone) {
    QuavelleDSP dsp; // never prepared: empty delay lines, pass-through filters
    dsp.mix = 0.0f;
    dsp.updateParameters();
    const auto in = material(500, 0);
    const Stereo dry = runMono(dsp, in);
    EXPECT_EQ(dry.left, in);
    EXPECT_EQ(dry.right, in);

    // A reset takes the new mix at once rather than gliding to it.
    dsp.mix = 0.5f;
    dsp.clearState();
    const Stereo half = runStereo(dsp, in, in);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(half.left[i], 0.7f * in[i], 1e-7f) << i;
    for (const ChorusVoice& v : dsp.state().voices) {
        EXPECT_EQ(v.delay.writeIndex, 0u);
        EXPECT_GT(v.lfo.phase, 0.0f) << "the oscillators still advance";
    }
}

// Every parameter of the table that the engine hears changes the output; the Advanced flag, which
// only switches the editor's page, changes nothing. Each engine takes its values from the table
// the way the formats store them.
TEST(EngineParameters, EveryHeardParameterChangesTheOutput) {
    const auto inL = material(kFrames, 0);
    const auto inR = material(kFrames, 1);
    const auto render = [&](std::uint32_t changed) {
        QuavelleDSP dsp;
        for (std::uint32_t id = 0; id < kParamCount; ++id) {
            const ParamInfo& row = kParamInfos[id];
            const float other = row.defaultValue != row.max ? row.max : row.min;
            storeEngineParameter(dsp, id, id == changed ? other : row.defaultValue);
        }
        dsp.updateParameters();
        dsp.setSampleRate(48000.0);
        dsp.clearState();
        return runStereo(dsp, inL, inR);
    };
    const Stereo defaults = render(kParamCount);
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        SCOPED_TRACE(kParamInfos[id].identifier);
        const Stereo changed = render(id);
        if (kEngineParameters[id].value != nullptr)
            EXPECT_NE(changed.left, defaults.left);
        else
            EXPECT_EQ(changed.left, defaults.left);
    }
}

} // namespace
} // namespace Quavelle::Test
