/*
 * Renders the chorus strictly frame by frame, for stereo or mono input. After a per-call check
 * that may just pass the input through, each frame steps the glides and fade, turns the oscillator
 * phases into a delay and pan gains per voice, then filters, writes, reads and mixes. Frames can't
 * be reordered: each delay input contains the feedback memory the frame before left behind.
 */
#include "dsp/ChorusReference.h"

#include "dsp/ChorusCall.h"
#include "dsp/QuavelleDSP.h"
#include "dsp/SignalGuard.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Quavelle {

namespace {

// 0.5 + 0.5 sin(2 pi (offset + phase)): the phase sum in single, the sine in double.
float unitSine(float phaseOffset, float phase) {
    // A phase sum of 0.25 gives 1, 0.75 gives 0.
    const double sine = std::sin(static_cast<double>(phaseOffset + phase) * kTwoPi);
    return static_cast<float>(0.5 * sine + 0.5);
}

// A voice's oscillators advance; where it reads this frame and how it pans, from the phases
// before the advance and the frame's depth and random.
ChorusReference::VoiceTap modulate(ChorusVoice& v, float depth, float random) {
    // Both oscillators advance even when the line is empty, so the phases keep running.
    const float sweepPhase = v.lfo.advance();
    const float driftPhase = v.drift.advance();
    ChorusReference::VoiceTap tap;
    const std::size_t n = v.delay.buffer.size();
    if (n > 0) {
        const float sweep = unitSine(v.lfo.phaseOffset, sweepPhase);
        const float delayMs = v.baseDelayMs + depth * (sweep * kSweepSpanMs - kSweepHalfSpanMs);
        float delaySamples =
            static_cast<float>((v.delay.sampleRate * kSecondsPerMs) * static_cast<double>(delayMs));
        // A delay under 1 would interpolate between the newest sample and the oldest, which sits
        // at the advanced write index. The negated test also turns NaN into 1.
        if (!(delaySamples >= 1.0f))
            delaySamples = 1.0f;
        tap.delaySamples = std::min(delaySamples, static_cast<float>(n - 2));
    }
    const float d = unitSine(v.drift.phaseOffset, driftPhase);
    const float r4 = random * 0.25f;
    // Random 0 gives a = 0.25, an angle of pi/4 and equal gains. Random 1 gives a = 0.5 d, so d =
    // 1 reaches pi/2: all right, no left.
    const float a = 2.0f * d * r4 - r4 + 0.25f;
    const float angle = static_cast<float>(static_cast<double>(a) * kPi);
    ::sincosf(angle, &tap.gainR, &tap.gainL);
    return tap;
}

// Writes the delay input, then reads the tap delaySamples behind the advanced write index with
// linear interpolation. An empty line reads 0.
float writeAndRead(DelayLine& line, float input, float delaySamples) {
    float* const buffer = line.buffer.data();
    const std::size_t n = line.buffer.size();
    if (n == 0)
        return 0.0f;
    // Written before the read, so a delay of 1 returns this frame's own input.
    buffer[line.writeIndex] = input;
    const std::uint64_t w = line.writeIndex + 1 >= n ? 0 : line.writeIndex + 1;
    line.writeIndex = w;
    float r = static_cast<float>(w) - delaySamples;
    // With n = 1000, w = 10 and a delay of 20.5, r goes from -10.5 to 989.5: halfway between slots
    // 989 and 990.
    if (!(r >= 0.0f)) {
        r += static_cast<float>(n);
        // A tiny negative r plus n can round up to n itself, one past the last slot; that position
        // is slot 0.
        if (!(r < static_cast<float>(n)))
            r = 0.0f;
    }
    const std::size_t i0 = static_cast<std::size_t>(r);
    const std::size_t i1 = i0 + 1 >= n ? 0 : i0 + 1;
    const float frac = r - std::trunc(r);
    return buffer[i0] + frac * (buffer[i1] - buffer[i0]);
}

float filterStep(Biquad& f, float input) {
    const double x = input;
    // The filter state advances with y in double; only the returned value is rounded to single.
    const double y = f.output(x);
    f.advance(x, y);
    return static_cast<float>(y);
}

float mixOutput(float dry, float wet, const ChorusReference::Mixing& m) {
    const float mixed = dry + m.mix * (wet - dry);
    return mixed + m.loudness * mixed;
}

// The bypass crossfade; its ends give the processed output or the input as they are.
float crossfade(float input, float processed, float level) {
    // The ends are tested exactly because input + 1 * (processed - input) can differ from
    // processed in its last bits.
    if (level == 1.0f)
        return processed;
    return level == 0.0f ? input : input + level * (processed - input);
}

// One frame further along every glide and the fade.
ChorusReference::Mixing nextMixing(QuavelleDSP& dsp) {
    ChorusReference::Mixing m;
    // Each next() moves its glide on, so this must run exactly once a frame.
    m.mix = dsp.glides.mix.next();
    m.loudness = std::sin(m.mix * kPiSingle) * kLoudnessBump;
    m.spread = dsp.glides.spread.next();
    m.feedback = dsp.glides.feedback.next();
    m.level = dsp.fade.level.next();
    m.resume = dsp.fade.resume.next();
    return m;
}

template <bool kStereo>
void run(QuavelleDSP& dsp, const float* inL, const float* inR, float* outL, float* outR,
         int frames) {
    if (frames < 1)
        return;
    ChorusState& state = dsp.state();
    if (!ChorusCall::begin(dsp, state, true)) {
        ChorusCall::passInput(inL, kStereo ? inR : inL, outL, outR, frames);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        const ChorusReference::Mixing m = nextMixing(dsp);
        ChorusReference::VoiceTap taps[kNumVoices];
        for (int v = 0; v < kNumVoices; ++v)
            taps[v] =
                modulate(state.voices[v], dsp.glides.depth[v].next(), dsp.glides.random[v].next());
        ChorusReference::frame<kStereo>(state, taps, m, inL[i], kStereo ? inR[i] : 0.0f, outL[i],
                                        outR[i]);
    }
    SignalGuard::afterCall(state, frames);
}

} // namespace

template <bool kStereo>
void ChorusReference::frame(ChorusState& state, const VoiceTap (&taps)[kNumVoices], const Mixing& m,
                            float inL, float inR, float& outL, float& outR) {
    const double xL = SignalGuard::input(inL);
    // Only the output is taken here; the high-pass states advance after the taps, with these same
    // x and y.
    const double yL = state.highPassL.output(xL);
    const float dryL = static_cast<float>(yL);
    double xR = 0.0;
    double yR = 0.0;
    float dryR = dryL;
    float input = 0.0f;
    if constexpr (kStereo) {
        xR = SignalGuard::input(inR);
        yR = state.highPassR.output(xR);
        dryR = static_cast<float>(yR);
        // Dry 0.4 and 0.2, feedback 0.5 and memories of 0.2 give (0.6 + 0.2) * 0.5 = 0.4.
        // Regrouping the operations would change the rounding that exact renderers must match.
        const float s = (dryL + dryR) + m.feedback * (state.feedbackL + state.feedbackR);
        input = s * 0.5f;
    } else {
        input = dryL + (state.feedbackL + state.feedbackR) * (0.5f * m.feedback);
    }
    // Scales only what enters the lines; samples already in them still sound in full.
    input = input * m.resume;

    float sumL = 0.0f;
    float sumR = 0.0f;
    for (int v = 0; v < kNumVoices; ++v) {
        const float tap = writeAndRead(state.voices[v].delay, input, taps[v].delaySamples);
        sumL = sumL + taps[v].gainL * tap;
        sumR = sumR + taps[v].gainR * tap;
    }

    state.highPassL.advance(xL, yL);
    if constexpr (kStereo)
        state.highPassR.advance(xR, yR);

    // Scaled and spread, then low-passed into the feedback memory.
    const float wL = sumL * kWetScale;
    const float wR = sumR * kWetScale;
    // Spread 0 puts mid on both sides, 1 leaves them as they were; 0.6 and 0.2 at 0.5 become 0.5
    // and 0.3.
    const float mid = (wL + wR) * 0.5f;
    const float wetL = mid + (wL - mid) * m.spread;
    const float wetR = mid + (wR - mid) * m.spread;
    // Stored after the delay input was formed, and taken before the mix, so mix doesn't affect the
    // feedback.
    state.feedbackL = filterStep(state.lowPassL, wetL);
    state.feedbackR = filterStep(state.lowPassR, wetR);

    // Fades against the raw input, not the high-passed dry signal.
    outL = crossfade(inL, mixOutput(dryL, wetL, m), m.level);
    outR = crossfade(kStereo ? inR : inL, mixOutput(dryR, wetR, m), m.level);
}

// The template's body is visible only here, so other sources link against these two
// instantiations.
template void ChorusReference::frame<true>(ChorusState&, const VoiceTap (&)[kNumVoices],
                                           const Mixing&, float, float, float&, float&);
template void ChorusReference::frame<false>(ChorusState&, const VoiceTap (&)[kNumVoices],
                                            const Mixing&, float, float, float&, float&);

void ChorusReference::processStereo(QuavelleDSP& dsp, const float* inL, const float* inR,
                                    float* outL, float* outR, int frames) {
    run<true>(dsp, inL, inR, outL, outR, frames);
}

void ChorusReference::process(QuavelleDSP& dsp, const float* in, float* outL, float* outR,
                              int frames) {
    // The null right input is never read, as each use of it depends on kStereo.
    run<false>(dsp, in, nullptr, outL, outR, frames);
}

} // namespace Quavelle
