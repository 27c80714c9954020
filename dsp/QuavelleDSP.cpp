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
    const double samples = sampleRate * 0.05;
    if (!(samples > 0.0))
        return 4;
    if (samples >= 0x1p63) // beyond any memory; let the resize fail as an allocation would
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(samples) + 4;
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

// Audio EQ Cookbook sections with Q = 0.707; coefficients are scaled by 1/a0 by multiplication.
Biquad designHighPass(double sampleRate) {
    const double w = kHighPassOmegaTimesRate / sampleRate;
    const auto [s, c] = cornerSineCosine(w);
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

Biquad designLowPass(double sampleRate) {
    const double w = kLowPassOmegaTimesRate / sampleRate;
    const auto [s, c] = cornerSineCosine(w);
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

} // namespace

QuavelleDSP::QuavelleDSP() {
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
        highPassL = designHighPass(sampleRate);
        highPassR.copyCoefficientsFrom(highPassL);
        lowPassL = designLowPass(sampleRate);
        lowPassR.copyCoefficientsFrom(lowPassL);
    }
    scratch_.prepare();
    updateParameters();
}

void QuavelleDSP::updateParameters() {
    const float driftBase = 0.05f + 0.45f * random;
    for (int i = 0; i < kNumVoices; ++i) {
        ChorusVoice& v = voices[i];
        v.lfo.rateHz = rate;
        if (v.lfo.sampleRate > 0.0)
            v.lfo.increment = incrementFor(rate, v.lfo.sampleRate);
        v.depth = depth;
        v.drift.rateHz = driftBase * kDriftRateFactor[i];
        if (v.drift.sampleRate > 0.0)
            v.drift.increment = incrementFor(v.drift.rateHz, v.drift.sampleRate);
        v.random = random;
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
}

void QuavelleDSP::processStereo(const float* inL, const float* inR, float* outL, float* outR,
                                int frames) {
    renderer_->processStereo(*this, scratch_, inL, inR, outL, outR, frames);
}

void QuavelleDSP::process(const float* in, float* outL, float* outR, int frames) {
    renderer_->process(*this, scratch_, in, outL, outR, frames);
}

} // namespace Quavelle
