#include "dsp/QuavelleDSP.h"

#include "dsp/ChorusConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Quavelle {

namespace {

// 50 ms of samples plus four, with a product that is negative or not a number giving 0.
std::size_t delayBufferLength(double sampleRate) {
    const double samples = sampleRate * kDelaySeconds;
    if (!(samples > 0.0))
        return kDelayGuardSamples;
    if (samples >= 0x1p63) // beyond any memory; let the resize fail as an allocation would
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(samples) + kDelayGuardSamples;
}

// A fade of seconds at the rate, in whole frames, at least one.
int framesFor(double seconds, double sampleRate) {
    const double frames = std::round(seconds * sampleRate);
    return frames >= 1.0 ? static_cast<int>(std::min(frames, 1e9)) : 1;
}

float incrementFor(float rateHz, double sampleRate) {
    return static_cast<float>(static_cast<double>(rateHz) / sampleRate);
}

// What updateParameters derives for a voice, compared bit for bit.
struct VoiceSettings {
    float rateHz = 0.0f;
    float increment = 0.0f;
    float depth = 0.0f;
    float driftHz = 0.0f;
    float driftIncrement = 0.0f;
    float random = 0.0f;

    bool operator==(const VoiceSettings& other) const {
        return std::memcmp(this, &other, sizeof(VoiceSettings)) == 0;
    }
};

VoiceSettings settingsOf(const ChorusVoice& v) {
    return {v.lfo.rateHz, v.lfo.increment, v.depth, v.drift.rateHz, v.drift.increment, v.random};
}

void apply(const VoiceSettings& s, ChorusVoice& v) {
    v.lfo.rateHz = s.rateHz;
    v.lfo.increment = s.increment;
    v.depth = s.depth;
    v.drift.rateHz = s.driftHz;
    v.drift.increment = s.driftIncrement;
    v.random = s.random;
}

struct SineCosine {
    double s;
    double c;
};

SineCosine cornerSineCosine(double w) {
    SineCosine sc{};
    ::sincos(w, &sc.s, &sc.c);
    return sc;
}

// Audio EQ Cookbook sections with Q = 0.707 for a corner of omega radians a sample;
// coefficients are scaled by 1/a0 by multiplication.
Biquad designHighPass(double omega) {
    const auto [s, c] = cornerSineCosine(omega);
    const double alpha = s * kAlphaPerSine;
    const double inv = 1.0 / (1.0 + alpha);
    Biquad f;
    f.b0 = (0.5 + 0.5 * c) * inv;
    f.b1 = -(1.0 + c) * inv;
    f.b2 = f.b0;
    f.a1 = (-2.0 * c) * inv;
    f.a2 = inv - alpha * inv;
    return f;
}

Biquad designLowPass(double omega) {
    const auto [s, c] = cornerSineCosine(omega);
    const double alpha = s * kAlphaPerSine;
    const double inv = 1.0 / (1.0 + alpha);
    Biquad f;
    f.b0 = (0.5 - 0.5 * c) * inv;
    f.b1 = inv - c * inv;
    f.b2 = f.b0;
    f.a1 = (-2.0 * c) * inv;
    f.a2 = inv - alpha * inv;
    return f;
}

// Both poles strictly inside the unit circle (the stability triangle of a second-order section).
bool stable(const Biquad& f) {
    return std::fabs(f.a2) < 1.0 && std::fabs(f.a1) < 1.0 + f.a2;
}

// The section for the filter's own corner where that corner lies below the Nyquist frequency
// and its rounded coefficients are stable, else for kFallbackOmega. The cutoff rule matters at
// low rates: the 8 kHz low-pass needs more than 16 kHz. At exactly 16 kHz its corner is the
// Nyquist frequency, and the rounded section has a pole at -1.0000000105, just outside the
// circle: its state grows e-fold every 1.6 hours, reaching the signal's level after about
// 17 hours, and overflows in days. So 16 kHz itself falls back; every rate above keeps the
// design it always had, bit for bit. The 10 Hz high-pass falls back below 20 Hz.
template <class Design>
Biquad designBelowNyquist(double omegaTimesRate, double sampleRate, Design design) {
    const double omega = omegaTimesRate / sampleRate;
    if (omega < kPi) {
        const Biquad f = design(omega);
        if (stable(f))
            return f;
    }
    return design(kFallbackOmega);
}
} // namespace

QuavelleDSP::QuavelleDSP() {
    glides.setLength(framesFor(kGlideSeconds, state_.voices[0].delay.sampleRate));
    fade.setLength(framesFor(kBypassFadeSeconds, state_.voices[0].delay.sampleRate));
    for (int i = 0; i < kNumVoices; ++i) {
        state_.voices[i].baseDelayMs = kBaseDelayMs[i];
        state_.voices[i].lfo.phaseOffset = kSweepPhaseOffset[i];
    }
    // The host program owns the generator's seed; the engine only draws from it.
    for (ChorusVoice& v : state_.voices)
        v.drift.phase = static_cast<float>(std::rand()) * 0x1p-31f;
}

void QuavelleDSP::setSampleRate(double sampleRate) {
    ChorusState& s = state();
    const std::size_t length = delayBufferLength(sampleRate);
    const bool valid = sampleRate > 0.0;
    for (ChorusVoice& v : s.voices) {
        v.delay.sampleRate = sampleRate;
        v.delay.buffer.resize(length, 0.0f);
        v.delay.writeIndex = 0;
        v.lfo.sampleRate = sampleRate;
        if (valid)
            v.lfo.increment = incrementFor(v.lfo.rateHz, sampleRate);
        if (valid)
            v.drift.increment = incrementFor(v.drift.rateHz, sampleRate);
        v.drift.sampleRate = sampleRate;
    }
    if (valid) {
        s.highPassL = designBelowNyquist(kHighPassOmegaTimesRate, sampleRate, designHighPass);
        s.highPassR.copyCoefficientsFrom(s.highPassL);
        s.lowPassL = designBelowNyquist(kLowPassOmegaTimesRate, sampleRate, designLowPass);
        s.lowPassR.copyCoefficientsFrom(s.lowPassL);
        glides.setLength(framesFor(kGlideSeconds, sampleRate));
        fade.setLength(framesFor(kBypassFadeSeconds, sampleRate));
    }
    // A new rate takes the parameters and the bypass at once.
    glides.settle = true;
    fade.settle = true;
    scratch_.prepare();
    updateParameters();
}

void QuavelleDSP::updateParameters() {
    const float rateHz = kRateRange.clamp(rate);
    const float voiceDepth = kDepthRange.clamp(depth);
    const float voiceRandom = kRandomRange.clamp(random);
    const float driftBase = kDriftBaseHz + kDriftSpanHz * voiceRandom;
    std::array<VoiceSettings, kNumVoices> settings;
    for (int i = 0; i < kNumVoices; ++i) {
        const ChorusVoice& v = state_.voices[i];
        const float driftHz = driftBase * kDriftRateFactor[i];
        settings[i] = {rateHz,
                       v.lfo.sampleRate > 0.0 ? incrementFor(rateHz, v.lfo.sampleRate)
                                              : v.lfo.increment,
                       voiceDepth,
                       driftHz,
                       v.drift.sampleRate > 0.0 ? incrementFor(driftHz, v.drift.sampleRate)
                                                : v.drift.increment,
                       voiceRandom};
    }
    // Settings already in place leave the renderer holding the state.
    bool same = true;
    for (int i = 0; i < kNumVoices; ++i)
        same = same && settings[i] == settingsOf(state_.voices[i]);
    if (same)
        return;
    ChorusState& s = state();
    for (int i = 0; i < kNumVoices; ++i)
        apply(settings[i], s.voices[i]);
}

void QuavelleDSP::clearState() {
    ChorusState& s = state();
    for (ChorusVoice& v : s.voices) {
        std::fill(v.delay.buffer.begin(), v.delay.buffer.end(), 0.0f);
        v.delay.writeIndex = 0;
        v.lfo.phase = 0.0f;
        v.drift.phase = 0.0f;
    }
    s.highPassL.clear();
    s.highPassR.clear();
    s.lowPassL.clear();
    s.lowPassR.clear();
    s.feedbackL = 0.0f;
    s.feedbackR = 0.0f;
    glides.settle = true;
}

ChorusState& QuavelleDSP::state() {
    if (scratch_.holdsState) {
        scratch_.handBack(state_);
        scratch_.holdsState = false;
    }
    return state_;
}

const ChorusState& QuavelleDSP::state() const {
    if (scratch_.holdsState)
        scratch_.handBack(state_);
    return state_;
}

} // namespace Quavelle
