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
    if (samples >= 0x1p63)  // beyond any memory; let the resize fail as an allocation would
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

// 0.5 + 0.5 sin(2 pi (offset + phase)): the phase sum in single, the sine in double.
float unitSine(float phaseOffset, float phase) {
    const double sine = std::sin(static_cast<double>(phaseOffset + phase) * kTwoPi);
    return static_cast<float>(0.5 * sine + 0.5);
}

// One voice's step: writes the delay input, reads the swept tap and adds it, panned, to the
// wet accumulators.
void runVoice(ChorusVoice& v, float input, float& wetL, float& wetR) {
    DelayLine& line = v.delay;
    float* const buffer = line.buffer.data();
    const std::size_t n = line.buffer.size();

    float tap = 0.0f;
    const float sweepPhase = v.lfo.advance();
    if (n > 0) {
        buffer[line.writeIndex] = input;
        const std::uint64_t w = line.writeIndex + 1 >= n ? 0 : line.writeIndex + 1;
        line.writeIndex = w;

        const float sweep = unitSine(v.lfo.phaseOffset, sweepPhase);
        const float delayMs = v.baseDelayMs + v.depth * (sweep * 6.0f - 3.0f);
        float delaySamples =
            static_cast<float>((line.sampleRate * 0.001) * static_cast<double>(delayMs));
        if (!(delaySamples >= 1.0f))
            delaySamples = 1.0f;
        delaySamples = std::min(delaySamples, static_cast<float>(n - 2));

        float r = static_cast<float>(w) - delaySamples;
        if (!(r >= 0.0f)) {
            r += static_cast<float>(n);
            if (!(r < static_cast<float>(n)))
                r = 0.0f;
        }
        const std::size_t i0 = static_cast<std::size_t>(r);
        const std::size_t i1 = i0 + 1 >= n ? 0 : i0 + 1;
        const float frac = r - std::trunc(r);
        tap = buffer[i0] + frac * (buffer[i1] - buffer[i0]);
    }

    const float d = unitSine(v.drift.phaseOffset, v.drift.advance());
    const float r4 = v.random * 0.25f;
    const float a = 2.0f * d * r4 - r4 + 0.25f;
    const float angle = static_cast<float>(static_cast<double>(a) * kPi);
    float sine = 0.0f;
    float cosine = 0.0f;
    ::sincosf(angle, &sine, &cosine);
    wetL = wetL + cosine * tap;
    wetR = wetR + sine * tap;
}

struct Wet {
    float left;
    float right;
};

// Scales and spreads the summed taps, then low-passes them into the feedback memory.
Wet spreadAndCapture(float sumL, float sumR, float spread, Biquad& lowL, Biquad& lowR,
                     float& feedbackL, float& feedbackR) {
    const float wL = sumL * kWetScale;
    const float wR = sumR * kWetScale;
    const float mid = (wL + wR) * 0.5f;
    const Wet wet{mid + (wL - mid) * spread, mid + (wR - mid) * spread};

    const double xL = wet.left;
    const double yL = lowL.output(xL);
    lowL.advance(xL, yL);
    feedbackL = static_cast<float>(yL);
    const double xR = wet.right;
    const double yR = lowR.output(xR);
    lowR.advance(xR, yR);
    feedbackR = static_cast<float>(yR);
    return wet;
}

// The crossfade's loudness bump, largest at mid mix; mix is constant within a call.
float loudnessFactor(float mix) { return std::sin(mix * kPiSingle) * 0.4f; }

float mixOutput(float dry, float wet, float mix, float g) {
    const float m = dry + mix * (wet - dry);
    return m + g * m;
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
    const float g = loudnessFactor(mix);
    for (int i = 0; i < frames; ++i) {
        const double xL = inL[i];
        const double xR = inR[i];
        const double yL = highPassL.output(xL);
        const double yR = highPassR.output(xR);
        const float dryL = static_cast<float>(yL);
        const float dryR = static_cast<float>(yR);

        const float s = (dryL + dryR) + feedback * (feedbackL + feedbackR);
        const float input = s * 0.5f;

        float sumL = 0.0f;
        float sumR = 0.0f;
        for (ChorusVoice& v : voices)
            runVoice(v, input, sumL, sumR);

        highPassL.advance(xL, yL);
        highPassR.advance(xR, yR);

        const Wet wet = spreadAndCapture(sumL, sumR, spread, lowPassL, lowPassR, feedbackL, feedbackR);
        outL[i] = mixOutput(dryL, wet.left, mix, g);
        outR[i] = mixOutput(dryR, wet.right, mix, g);
    }
}

void QuavelleDSP::process(const float* in, float* outL, float* outR, int frames) {
    const float g = loudnessFactor(mix);
    for (int i = 0; i < frames; ++i) {
        const double x = in[i];
        const double y = highPassL.output(x);
        const float dry = static_cast<float>(y);

        const float input = dry + (feedbackL + feedbackR) * (0.5f * feedback);

        float sumL = 0.0f;
        float sumR = 0.0f;
        for (ChorusVoice& v : voices)
            runVoice(v, input, sumL, sumR);

        highPassL.advance(x, y);

        const Wet wet = spreadAndCapture(sumL, sumR, spread, lowPassL, lowPassR, feedbackL, feedbackR);
        outL[i] = mixOutput(dry, wet.left, mix, g);
        outR[i] = mixOutput(dry, wet.right, mix, g);
    }
}

} // namespace Quavelle
