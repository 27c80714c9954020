#pragma once

#include "dsp/ParameterRange.h"
#include "params/ParamInfo.h"

#include <array>
#include <cstdint>

namespace Quavelle {

// Fixed design values of the chorus, shared by the engine, its renderers and their tests.

inline constexpr int kNumVoices = 4;
// Each voice has a delay sweep and a pan drift; the renderers keep them side by side, the
// sweeps of voices 0-3 first, then the drifts (sweepLane, driftLane).
inline constexpr int kNumOscillators = 2 * kNumVoices;
constexpr int sweepLane(int voice) {
    return voice;
}
constexpr int driftLane(int voice) {
    return kNumVoices + voice;
}
// The engine's filters side by side, in the order of kFilterRows (QuavelleDSP.h).
inline constexpr int kNumFilters = 4;

// The parameter ranges the engine works in (a value out of range is used clamped): the
// parameter table's, which every face of the effect shows. Beyond a Feedback of about 0.54 the
// feedback loop's gain would pass 1.
constexpr ParameterRange rangeOf(std::uint32_t id) {
    return {kParamInfos[id].min, kParamInfos[id].max};
}
inline constexpr ParameterRange kRateRange = rangeOf(kParamRate); // Hz
inline constexpr ParameterRange kDepthRange = rangeOf(kParamDepth);
inline constexpr ParameterRange kRandomRange = rangeOf(kParamRandom);
inline constexpr ParameterRange kMixRange = rangeOf(kParamMix);
inline constexpr ParameterRange kSpreadRange = rangeOf(kParamSpread);
inline constexpr ParameterRange kFeedbackRange = rangeOf(kParamFeedback);

inline constexpr std::array<float, kNumVoices> kBaseDelayMs = {7.0f, 12.0f, 18.0f, 25.0f};
// The four sweeps run a quarter cycle apart.
inline constexpr std::array<float, kNumVoices> kSweepPhaseOffset = {0.0f, 0.25f, 0.5f, 0.75f};
// 0.85 + 0.1 i evaluated in single precision: 0.95000005, 1.0500001 and 1.1500001, which are
// not the nearest floats to 0.95, 1.05 and 1.15.
inline constexpr std::array<float, kNumVoices> kDriftRateFactor = {
    0.85f + 0.1f * 0.0f, 0.85f + 0.1f * 1.0f, 0.85f + 0.1f * 2.0f, 0.85f + 0.1f * 3.0f};
// Pan drift rate at random 0, and its growth up to random 1: 0.05 to 0.5 Hz.
inline constexpr float kDriftBaseHz = 0.05f;
inline constexpr float kDriftSpanHz = 0.45f;

// A sweep value s in 0..1 moves a voice's delay to base + depth (s kSweepSpanMs - kSweepHalfSpanMs)
// milliseconds: +-3 ms at full depth.
inline constexpr float kSweepSpanMs = 6.0f;
inline constexpr float kSweepHalfSpanMs = 3.0f;
inline constexpr double kSecondsPerMs = 0.001;
// The lowest sample rate the formats prepare the engine for, in Hz: below it the arithmetic of
// the sweeps and filters breaks down (a rate of 1e-300 gives NaN).
inline constexpr double kMinimumSampleRate = 1.0;
// Delay lines hold this many seconds plus kDelayGuardSamples.
inline constexpr double kDelaySeconds = 0.05;
inline constexpr int kDelayGuardSamples = 4;

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;
inline constexpr float kPiSingle = 3.1415927f;

// 2 pi f for the 10 Hz input high-pass and the 8 kHz feedback low-pass; divided by the rate.
inline constexpr double kHighPassOmegaTimesRate = 62.83185307179586;
inline constexpr double kLowPassOmegaTimesRate = 50265.48245743669;
// The corner, in radians a sample, a filter falls back to where its own corner gives an
// unstable section: 0.45 of the rate, well clear of the Nyquist frequency.
inline constexpr double kFallbackOmega = 0.9 * kPi;
// 1 / (2 Q) with Q = 0.707 (not 1/sqrt 2).
inline constexpr double kAlphaPerSine = 0.7072135785007072;

inline constexpr float kWetScale = 0.65f;

// Mix, Spread, Feedback, Depth and Random glide to a new value in a straight line over this
// long, so that automation does not click; Rate changes at once, its phase running on.
inline constexpr double kGlideSeconds = 0.02;
// The bypass crossfade from the processed output to the input and back, and the fade-in of the
// delay input when the engine starts again from silence after a bypass.
inline constexpr double kBypassFadeSeconds = 0.005;
// The loudness factor 1 + kLoudnessBump sin(pi mix) peaks at mid mix.
inline constexpr float kLoudnessBump = 0.4f;

// An input sample beyond this magnitude (about 1.8e19), like a non-finite one, enters as
// silence: no signal comes near it, and what the engine makes of anything below it stays far
// from the float range, so finite input gives finite output.
inline constexpr float kInputLimit = 0x1p64f;
// State beyond this magnitude (or not finite) is taken as broken and cleared at the end of a
// processing call. No input below kInputLimit takes it there: the feedback loop's gain stays
// below 1 and the taps' sum below 4 times the input.
inline constexpr float kStateLimit = 0x1p100f;

} // namespace Quavelle
