// Construction, preparation for a sample rate, parameter derivation and clearing.
#include "ChorusTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace Quavelle::Test {
namespace {

// A sample rate and the delay buffer length, in samples, that every voice must have after it is
// set.
struct LengthCase {
    double sampleRate;
    std::size_t length;
};

class DelayBufferLength : public ::testing::TestWithParam<LengthCase> {};

// The length is 50 ms of whole samples plus four: 48000 Hz gives 2400 + 4 = 2404, and 11025 Hz
// gives 551.25, cut to 551, + 4 = 555. Zero, negative and NaN rates leave just the four extra
// samples.
TEST_P(DelayBufferLength, IsFiftyMillisecondsPlusFour) {
    QuavelleDSP dsp;
    dsp.setSampleRate(GetParam().sampleRate);
    for (const ChorusVoice& v : dsp.state().voices) {
        EXPECT_EQ(v.delay.buffer.size(), GetParam().length);
        EXPECT_EQ(v.delay.writeIndex, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DelayBufferLength,
                         ::testing::Values(LengthCase{44100.0, 2209}, LengthCase{48000.0, 2404},
                                           LengthCase{96000.0, 4804}, LengthCase{11025.0, 555},
                                           LengthCase{0.0, 4}, LengthCase{-48000.0, 4},
                                           LengthCase{std::numeric_limits<double>::quiet_NaN(),
                                                      4}));

TEST(ChorusConstruction, DrawsTheFourDriftPhasesFromRandInVoiceOrder) {
    std::srand(20261218);
    float expected[kNumVoices];
    for (float& e : expected)
        e = static_cast<float>(std::rand()) * 0x1p-31f;
    // Seeding again replays the same sequence, so the phases match only if the constructor takes
    // the first four draws, one per voice in order, and scales them the same way. An extra or
    // reordered rand call in construction breaks this test.
    std::srand(20261218);
    QuavelleDSP dsp;
    for (int i = 0; i < kNumVoices; ++i) {
        EXPECT_EQ(dsp.state().voices[i].drift.phase, expected[i]) << "voice " << i;
        EXPECT_EQ(dsp.state().voices[i].lfo.phase, 0.0f);
        // Construction allocates no delay memory; the buffers get their length from setSampleRate.
        EXPECT_TRUE(dsp.state().voices[i].delay.buffer.empty());
    }
}

TEST(ChorusConstruction, HasTheVoiceTableAndPassThroughFilters) {
    QuavelleDSP dsp;
    const float base[kNumVoices] = {7.0f, 12.0f, 18.0f, 25.0f};
    const float offset[kNumVoices] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int i = 0; i < kNumVoices; ++i) {
        EXPECT_EQ(dsp.state().voices[i].baseDelayMs, base[i]);
        EXPECT_EQ(dsp.state().voices[i].lfo.phaseOffset, offset[i]);
        EXPECT_EQ(dsp.state().voices[i].drift.phaseOffset, 0.0f);
        EXPECT_EQ(dsp.state().voices[i].lfo.increment, 0.0f);
        EXPECT_EQ(dsp.state().voices[i].drift.increment, 0.0f);
    }
    // With b0 at 1 and the other coefficients at 0 a biquad returns its input unchanged.
    for (const Biquad* f : {&dsp.state().highPassL, &dsp.state().highPassR, &dsp.state().lowPassL,
                            &dsp.state().lowPassR}) {
        EXPECT_EQ(f->b0, 1.0);
        EXPECT_EQ(f->b1, 0.0);
        EXPECT_EQ(f->a1, 0.0);
    }
}

TEST(ChorusPreparation, RoundsIncrementsToSinglePrecision) {
    QuavelleDSP dsp;
    // Set before the sample rate because setSampleRate also derives the voices' rates and
    // increments from the parameters.
    dsp.random = 1.0f;
    dsp.setSampleRate(44100.0);
    // The drift factors are 0.85 + 0.1 i in single precision, not the nearest floats.
    const float factor[kNumVoices] = {0.85f, 0.95000005f, 1.0500001f, 1.1500001f};
    for (int i = 0; i < kNumVoices; ++i) {
        // An increment is in cycles per sample: the default 1 Hz advances the phase by 1 / 44100.
        // The division is done in double and rounded once to float, and exact equality depends on
        // that order.
        EXPECT_EQ(dsp.state().voices[i].lfo.increment, static_cast<float>(1.0 / 44100.0));
        // Full random gives a drift of 0.5 Hz before the voice's factor, so voice 0 drifts at
        // 0.425 Hz. This product is rounded to float before it is divided by the rate.
        const float driftRate = 0.5f * factor[i];
        EXPECT_EQ(dsp.state().voices[i].drift.rateHz, driftRate);
        EXPECT_EQ(dsp.state().voices[i].drift.increment, static_cast<float>(driftRate / 44100.0));
    }
    // Guards the table above: if both literals were the same float, the test could not tell the
    // computed factor from the nearest one.
    EXPECT_NE(factor[1], 0.95f);
}

TEST(ChorusPreparation, UpdateBeforeAnySampleRateUsesTheConstructedRate) {
    QuavelleDSP dsp;
    dsp.rate = 3.0f;
    dsp.random = 0.0f;
    // No sample rate was set, so the increments below show that a new engine counts on 44100 Hz.
    // With random at 0 the drift falls to its slowest, 0.05 Hz times the voice's factor.
    dsp.updateParameters();
    EXPECT_EQ(dsp.state().voices[2].lfo.increment, static_cast<float>(3.0 / 44100.0));
    EXPECT_EQ(dsp.state().voices[0].drift.increment, static_cast<float>((0.05f * 0.85f) / 44100.0));
}

TEST(ChorusPreparation, InvalidRateKeepsIncrementsAndCoefficients) {
    QuavelleDSP dsp;
    dsp.setSampleRate(48000.0);
    // A full copy serves as the snapshot, since the next call changes the engine in place.
    const QuavelleDSP before = dsp;
    dsp.setSampleRate(0.0);
    for (int i = 0; i < kNumVoices; ++i) {
        EXPECT_EQ(dsp.state().voices[i].lfo.increment, before.state().voices[i].lfo.increment);
        EXPECT_EQ(dsp.state().voices[i].drift.increment, before.state().voices[i].drift.increment);
        // The invalid rate is still stored in the delay and the drift; only the values that would
        // be divided by it stay as they were.
        EXPECT_EQ(dsp.state().voices[i].delay.sampleRate, 0.0);
        EXPECT_EQ(dsp.state().voices[i].drift.sampleRate, 0.0);
    }
    EXPECT_EQ(dsp.state().highPassL.b0, before.state().highPassL.b0);
    EXPECT_EQ(dsp.state().lowPassR.a2, before.state().lowPassR.a2);
}

TEST(ChorusPreparation, ResizingKeepsOldSamplesUntilCleared) {
    QuavelleDSP dsp = preparedEngine(48000.0);
    // 3000 frames are more than the 2404 samples of the buffer, so the writing can go all the way
    // round before the contents are compared.
    const auto in = material(3000, 0);
    runStereo(dsp, in, in);
    const std::vector<float> old = dsp.state().voices[1].delay.buffer;

    dsp.setSampleRate(44100.0); // shrink: the first 2209 samples stay
    ASSERT_EQ(dsp.state().voices[1].delay.buffer.size(), 2209u);
    EXPECT_TRUE(std::equal(dsp.state().voices[1].delay.buffer.begin(),
                           dsp.state().voices[1].delay.buffer.end(), old.begin()));

    dsp.setSampleRate(96000.0); // grow: zeros appended
    ASSERT_EQ(dsp.state().voices[1].delay.buffer.size(), 4804u);
    EXPECT_TRUE(
        std::equal(old.begin(), old.begin() + 2209, dsp.state().voices[1].delay.buffer.begin()));
    // The old samples from 2209 to 2403 were dropped by the shrink and must not come back when the
    // buffer grows.
    for (std::size_t i = 2209; i < 4804; ++i)
        ASSERT_EQ(dsp.state().voices[1].delay.buffer[i], 0.0f);
}

TEST(ChorusClearing, SilencesMemoryAndKeepsSettingsIdempotently) {
    QuavelleDSP dsp = preparedEngine(48000.0, {.rate = 4.0f, .feedback = 0.4f});
    const auto in = material(1000, 0);
    runStereo(dsp, in, in);
    dsp.clearState();
    // The state after one clear, against which the buffers are compared after the second.
    const QuavelleDSP once = dsp;
    dsp.clearState();
    for (int i = 0; i < kNumVoices; ++i) {
        const ChorusVoice& v = dsp.state().voices[i];
        EXPECT_EQ(v.delay.buffer, once.state().voices[i].delay.buffer);
        // Clearing zeroes the samples but keeps the length, so the engine can go on without
        // setting the rate again.
        EXPECT_EQ(v.delay.buffer.size(), 2404u);
        EXPECT_TRUE(std::all_of(v.delay.buffer.begin(), v.delay.buffer.end(),
                                [](float s) { return s == 0.0f; }));
        EXPECT_EQ(v.delay.writeIndex, 0u);
        EXPECT_EQ(v.lfo.phase, 0.0f);
        // A cleared drift starts at phase 0, not at the random phase drawn on construction.
        EXPECT_EQ(v.drift.phase, 0.0f);
        EXPECT_EQ(v.lfo.increment, static_cast<float>(4.0 / 48000.0));
    }
    EXPECT_EQ(dsp.state().highPassL.z1, 0.0);
    EXPECT_EQ(dsp.state().lowPassR.z2, 0.0);
    EXPECT_EQ(dsp.state().feedbackL, 0.0f);
    EXPECT_EQ(dsp.state().feedbackR, 0.0f);
    EXPECT_EQ(dsp.feedback, 0.4f);
}

// Magnitude in dB of a biquad at frequency f.
double responseDb(const Biquad& f, double frequency, double sampleRate) {
    // This is z to the power -1 on the unit circle: at a quarter of the sample rate the angle is
    // -90 degrees and the value is -i.
    const std::complex<double> z1 =
        std::polar(1.0, -2.0 * std::numbers::pi * frequency / sampleRate);
    // The leading denominator coefficient is taken as 1, and a1 and a2 carry the sign they have in
    // the denominator, so the recursion subtracts them.
    const std::complex<double> h =
        (f.b0 + f.b1 * z1 + f.b2 * z1 * z1) / (1.0 + f.a1 * z1 + f.a2 * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

TEST(ChorusFilters, HighPassCornerNearTenHertzAndFlatAbove) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        QuavelleDSP dsp;
        dsp.setSampleRate(rate);
        // Q = 0.707 puts the corner a hair off -3.01 dB.
        EXPECT_NEAR(responseDb(dsp.state().highPassL, 10.0, rate), -3.0, 0.05) << rate;
        // A second-order high-pass is about 28 dB down at a fifth of its corner, a first-order one
        // only about 14 dB, so this bound also checks the slope.
        EXPECT_LT(responseDb(dsp.state().highPassL, 2.0, rate), -20.0) << rate;
        EXPECT_NEAR(responseDb(dsp.state().highPassL, 1000.0, rate), 0.0, 0.001) << rate;
        EXPECT_NEAR(responseDb(dsp.state().highPassR, 100.0, rate), 0.0, 0.05) << rate;
    }
}

TEST(ChorusFilters, LowPassCornerNearEightKilohertzAndFlatBelow) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        QuavelleDSP dsp;
        dsp.setSampleRate(rate);
        EXPECT_NEAR(responseDb(dsp.state().lowPassL, 8000.0, rate), -3.0, 0.05) << rate;
        EXPECT_NEAR(responseDb(dsp.state().lowPassL, 200.0, rate), 0.0, 0.001) << rate;
        EXPECT_LT(responseDb(dsp.state().lowPassR, 20000.0, rate), -10.0) << rate;
    }
}

// Both poles strictly inside the unit circle.
bool stable(const Biquad& f) {
    // The two conditions bound the stable triangle of a1 and a2: a1 = -1.9 with a2 = 0.91 passes,
    // as 1.9 < 1.91, but with a2 = 0.89 it fails. NaN coefficients fail too, because the
    // comparisons are then false.
    return std::fabs(f.a2) < 1.0 && std::fabs(f.a1) < 1.0 + f.a2;
}

TEST(ChorusFilters, AreStableAtEveryRate) {
    // The rates close in on the two limits where a corner meets the Nyquist frequency: 19 and 21
    // Hz around 20 for the high-pass, 15999 to 16001 Hz for the low-pass.
    for (double rate : {1.0, 10.0, 19.0, 21.0, 100.0, 8000.0, 12000.0, 15999.0, 16000.0, 16001.0,
                        22050.0, 44100.0, 3'000'000.0}) {
        QuavelleDSP dsp;
        dsp.setSampleRate(rate);
        for (const Biquad* f : {&dsp.state().highPassL, &dsp.state().highPassR,
                                &dsp.state().lowPassL, &dsp.state().lowPassR})
            EXPECT_TRUE(stable(*f)) << rate << " Hz: a1 " << f->a1 << ", a2 " << f->a2;
    }
}

// Where a corner is not below the Nyquist frequency (the low-pass from 16 kHz down, the
// high-pass from 20 Hz down) it moves to 0.45 of the rate, where the section is -3 dB.
TEST(ChorusFilters, CornersAtOrAboveNyquistMoveBelowIt) {
    // At 11025 Hz only the low-pass moves, to 4961.25 Hz, while the high-pass stays at 10 Hz; at
    // 20 Hz both sit at 9 Hz.
    for (double rate : {16000.0, 11025.0, 8000.0, 20.0, 1.0}) {
        QuavelleDSP dsp;
        dsp.setSampleRate(rate);
        EXPECT_NEAR(responseDb(dsp.state().lowPassL, 0.45 * rate, rate), -3.0, 0.05) << rate;
        if (rate <= 20.0)
            EXPECT_NEAR(responseDb(dsp.state().highPassL, 0.45 * rate, rate), -3.0, 0.05) << rate;
        else
            EXPECT_NEAR(responseDb(dsp.state().highPassL, 10.0, rate), -3.0, 0.05) << rate;
    }
    // Half of 16001 is 8000.5, just above the corner, so the low-pass stays at 8000 Hz; at 16000
    // it has already moved to 7200 Hz.
    QuavelleDSP above;
    above.setSampleRate(16001.0);
    EXPECT_NEAR(responseDb(above.state().lowPassL, 8000.0, 16001.0), -3.0, 0.05);
}

// updateParameters derives the voices from the clamped values; the fields keep what was set.
TEST(ChorusPreparation, DerivesVoicesFromClampedParameters) {
    // One value above its range, one below and one NaN: the voices get 10 Hz, depth 0 and random
    // 0.
    QuavelleDSP dsp;
    dsp.rate = 50.0f;
    dsp.depth = -1.0f;
    dsp.random = std::numeric_limits<float>::quiet_NaN();
    dsp.setSampleRate(48000.0);
    EXPECT_EQ(dsp.rate, 50.0f);
    EXPECT_EQ(dsp.depth, -1.0f);
    // NaN never equals itself, so the kept value needs isnan rather than a comparison.
    EXPECT_TRUE(std::isnan(dsp.random));
    for (int i = 0; i < kNumVoices; ++i) {
        EXPECT_EQ(dsp.state().voices[i].lfo.rateHz, 10.0f);
        EXPECT_EQ(dsp.state().voices[i].lfo.increment, static_cast<float>(10.0 / 48000.0));
        EXPECT_EQ(dsp.state().voices[i].depth, 0.0f);
        EXPECT_EQ(dsp.state().voices[i].random, 0.0f);
        EXPECT_EQ(dsp.state().voices[i].drift.rateHz, 0.05f * kDriftRateFactor[i]);
    }
}

} // namespace
} // namespace Quavelle::Test
