#include "dsp/QuavelleDSP.h"

#include "dsp/ChorusConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
    glides.setLength(framesFor(kGlideSeconds, voices[0].delay.sampleRate));
    fade.setLength(framesFor(kBypassFadeSeconds, voices[0].delay.sampleRate));
    for (int i = 0; i < kNumVoices; ++i) {
        voices[i].baseDelayMs = kBaseDelayMs[i];
        voices[i].lfo.phaseOffset = kSweepPhaseOffset[i];
    }
    // The host program owns the generator's seed; the engine only draws from it.
    for (ChorusVoice& v : voices)
        v.drift.phase = static_cast<float>(std::rand()) * 0x1p-31f;
}

void QuavelleDSP::setSampleRate(double sampleRate) {
    const std::size_t length = delayBufferLength(sampleRate);
    const bool valid = sampleRate > 0.0;
    for (ChorusVoice& v : voices) {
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
        highPassL = designBelowNyquist(kHighPassOmegaTimesRate, sampleRate, designHighPass);
        highPassR.copyCoefficientsFrom(highPassL);
        lowPassL = designBelowNyquist(kLowPassOmegaTimesRate, sampleRate, designLowPass);
        lowPassR.copyCoefficientsFrom(lowPassL);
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
    for (int i = 0; i < kNumVoices; ++i) {
        ChorusVoice& v = voices[i];
        v.lfo.rateHz = rateHz;
        if (v.lfo.sampleRate > 0.0)
            v.lfo.increment = incrementFor(rateHz, v.lfo.sampleRate);
        v.depth = voiceDepth;
        v.drift.rateHz = driftBase * kDriftRateFactor[i];
        if (v.drift.sampleRate > 0.0)
            v.drift.increment = incrementFor(v.drift.rateHz, v.drift.sampleRate);
        v.random = voiceRandom;
    }
}

void QuavelleDSP::clearState() {
    for (ChorusVoice& v : voices) {
        std::fill(v.delay.buffer.begin(), v.delay.buffer.end(), 0.0f);
        v.delay.writeIndex = 0;
        v.lfo.phase = 0.0f;
        v.drift.phase = 0.0f;
    }
    highPassL.clear();
    highPassR.clear();
    lowPassL.clear();
    lowPassR.clear();
    feedbackL = 0.0f;
    feedbackR = 0.0f;
    glides.settle = true;
}

void QuavelleDSP::processStereo(const float* inL, const float* inR, float* outL, float* outR,
                                int frames) {
    renderer_->processStereo(*this, scratch_, inL, inR, outL, outR, frames);
}

void QuavelleDSP::process(const float* in, float* outL, float* outR, int frames) {
    renderer_->process(*this, scratch_, in, outL, outR, frames);
}

} // namespace Quavelle
