/*
 * Renders the chorus one frame at a time. High-passed input becomes the dry signal, is joined by
 * feedback from the previous frame and enters every voice's delay line; the panned taps are then
 * summed, spread and mixed with the dry. Filters, phases, delay lines and feedback live in the
 * QuavelleDSP, so a call continues where the last one stopped, while the mix settings are read
 * once per call.
 */
#include "dsp/ChorusReference.h"

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusMixing.h"
#include "dsp/QuavelleDSP.h"
#include "dsp/SignalGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Quavelle {

namespace {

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
    // Advanced even when the buffer is empty, as the drift is below, so the phases do not depend
    // on the delay line.
    const float sweepPhase = v.lfo.advance();
    if (n > 0) {
        buffer[line.writeIndex] = input;
        const std::uint64_t w = line.writeIndex + 1 >= n ? 0 : line.writeIndex + 1;
        line.writeIndex = w;

        const float sweep = unitSine(v.lfo.phaseOffset, sweepPhase);
        const float delayMs = v.baseDelayMs + v.depth * (sweep * kSweepSpanMs - kSweepHalfSpanMs);
        float delaySamples =
            static_cast<float>((line.sampleRate * kSecondsPerMs) * static_cast<double>(delayMs));
        // The negated test also turns a NaN into 1. As w is one past the sample just written, a
        // delay of 1 reads this frame's input.
        if (!(delaySamples >= 1.0f))
            delaySamples = 1.0f;
        delaySamples = std::min(delaySamples, static_cast<float>(n - 2));

        // With n = 100, w = 10 and a delay of 12.25, r goes from -2.25 to 97.75, so the tap is a
        // quarter of sample 97 and three quarters of sample 98.
        float r = static_cast<float>(w) - delaySamples;
        if (!(r >= 0.0f)) {
            r += static_cast<float>(n);
            // A tiny negative r plus n can round to n itself, which would index past the end.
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
    // Swings around 0.25, where both gains are equal. With random at 1 it spans 0 to 0.5, hard
    // left to hard right; with random at 0 it stays centred. Sine and cosine keep the summed power
    // constant.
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
    // A spread of 0 gives both sides the mid, 1 leaves them as they were.
    const Wet wet{mid + (wL - mid) * spread, mid + (wR - mid) * spread};

    const double xL = wet.left;
    // Only the feedback is low-passed; the returned wet signal is not.
    const double yL = lowL.output(xL);
    lowL.advance(xL, yL);
    feedbackL = static_cast<float>(yL);
    const double xR = wet.right;
    const double yR = lowR.output(xR);
    lowR.advance(xR, yR);
    feedbackR = static_cast<float>(yR);
    return wet;
}

// g is the gain beyond unity: dry 0.2, wet 0.6, mix 0.5 and g 0.1 give 0.4, then 0.44.
float mixOutput(float dry, float wet, float mix, float g) {
    const float m = dry + mix * (wet - dry);
    return m + g * m;
}

} // namespace

void ChorusReference::processStereo(QuavelleDSP& dsp, const float* inL, const float* inR,
                                    float* outL, float* outR, int frames) {
    if (frames < 1)
        return;
    const ChorusMixing m = ChorusMixing::of(dsp);
    for (int i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written, so the outputs may reuse the input
        // buffers.
        const double xL = SignalGuard::input(inL[i]);
        const double xR = SignalGuard::input(inR[i]);
        const double yL = dsp.highPassL.output(xL);
        const double yR = dsp.highPassR.output(xR);
        const float dryL = static_cast<float>(yL);
        const float dryR = static_cast<float>(yR);

        const float s = (dryL + dryR) + m.feedback * (dsp.feedbackL + dsp.feedbackR);
        const float input = s * 0.5f;

        float sumL = 0.0f;
        float sumR = 0.0f;
        // The sums are rounded in single precision, so the order of the voices affects the last
        // bits.
        for (ChorusVoice& v : dsp.voices)
            runVoice(v, input, sumL, sumR);

        dsp.highPassL.advance(xL, yL);
        dsp.highPassR.advance(xR, yR);

        const Wet wet = spreadAndCapture(sumL, sumR, m.spread, dsp.lowPassL, dsp.lowPassR,
                                         dsp.feedbackL, dsp.feedbackR);
        outL[i] = mixOutput(dryL, wet.left, m.mix, m.loudness);
        outR[i] = mixOutput(dryR, wet.right, m.mix, m.loudness);
    }
    SignalGuard::afterCall(dsp, frames);
}

void ChorusReference::process(QuavelleDSP& dsp, const float* in, float* outL, float* outR,
                              int frames) {
    if (frames < 1)
        return;
    const ChorusMixing m = ChorusMixing::of(dsp);
    for (int i = 0; i < frames; ++i) {
        const double x = SignalGuard::input(in[i]);
        // Mono uses the left high-pass alone and leaves the right one's state untouched.
        const double y = dsp.highPassL.output(x);
        const float dry = static_cast<float>(y);

        // Matches the stereo formula for equal channels: halving their sum leaves dry whole, so
        // only the feedback takes the 0.5.
        const float input = dry + (dsp.feedbackL + dsp.feedbackR) * (0.5f * m.feedback);

        float sumL = 0.0f;
        float sumR = 0.0f;
        for (ChorusVoice& v : dsp.voices)
            runVoice(v, input, sumL, sumR);

        dsp.highPassL.advance(x, y);

        const Wet wet = spreadAndCapture(sumL, sumR, m.spread, dsp.lowPassL, dsp.lowPassR,
                                         dsp.feedbackL, dsp.feedbackR);
        outL[i] = mixOutput(dry, wet.left, m.mix, m.loudness);
        outR[i] = mixOutput(dry, wet.right, m.mix, m.loudness);
    }
    SignalGuard::afterCall(dsp, frames);
}

} // namespace Quavelle
