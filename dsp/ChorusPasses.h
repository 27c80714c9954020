#pragma once

#include "dsp/Biquad.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusOscillators.h"
#include "dsp/SignalGuard.h"
#include "dsp/SineRecurrence.h"
#include "dsp/VoiceShape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Quavelle {

// The passes the block renderer splits the sample loop into, in portable scalar form. Each
// computes its quantities with exactly the operations and precision of the per-sample loop, so
// a renderer built on them gives the reference's output bit for bit. Vector versions derive
// from this and fall back to it for their tails.
struct ChorusPasses {
    using Oscillators = ChorusOscillators;

    // Whether the passes give the reference's output bit for bit.
    static constexpr bool kExact = true;

    // One voice as the tap pass sees it; writeIndex is the slot the stretch's first frame writes,
    // delayStep at least the most its delay moves from one frame to the next.
    struct Tap {
        const float* buffer = nullptr;
        int length = 0;
        int writeIndex = 0;
        const float* delay = nullptr;
        const float* gainL = nullptr;
        const float* gainR = nullptr;
        float delayStep = 0.0f;
    };

    // High-pass left and right, low-pass left and right; mono leaves lane 1 alone.
    struct Filters {
        Biquad lane[kNumFilters];
    };

    // A filter lane with nothing to do: zero in, zero out, zero state.
    static constexpr Biquad kInertFilter{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

    // Where the modulation pass leaves each voice's delays and pan gains, the frame-major rows
    // of unit sweep and drift values it works through and the oscillators' phases before each
    // frame. Renderers that step the sines keep their state in recurrence.
    struct Modulation {
        float* delay[kNumVoices] = {};
        float* gainL[kNumVoices] = {};
        float* gainR[kNumVoices] = {};
        float* sweepRows = nullptr;
        float* driftRows = nullptr;
        float* phaseRows = nullptr;
        SineRecurrence* recurrence = nullptr;
    };

    // Advances the oscillators by count frames (a multiple of ChorusScratch::kGroup) and
    // writes every voice's clamped delay in samples and pan gains per frame. Returns the
    // smallest delay.
    static float modulation(Oscillators& osc, const VoiceShape (&voices)[kNumVoices],
                            const Modulation& out, int count) {
        for (int n = 0; n < count; ++n) {
            for (int k = 0; k < kNumOscillators; ++k) {
                out.phaseRows[kNumOscillators * n + k] = osc.phase[k];
                const float sine = unitSine(osc.offset[k] + osc.phase[k]);
                if (k < kNumVoices)
                    out.sweepRows[kNumVoices * n + k] = sine;
                else
                    out.driftRows[kNumVoices * n + k - kNumVoices] = sine;
                osc.phase[k] = advancePhase(osc.phase[k], osc.increment[k]);
            }
        }
        for (int k = 0; k < kNumOscillators; ++k)
            out.phaseRows[kNumOscillators * count + k] = osc.phase[k];
        float smallest = std::numeric_limits<float>::infinity();
        for (int v = 0; v < kNumVoices; ++v) {
            for (int n = 0; n < count; ++n) {
                const float delay = delaySamples(voices[v], out.sweepRows[kNumVoices * n + v]);
                out.delay[v][n] = delay;
                smallest = std::min(smallest, delay);
                const float angle = panAngle(voices[v], out.driftRows[kNumVoices * n + v]);
                ::sincosf(angle, &out.gainR[v][n], &out.gainL[v][n]);
            }
        }
        return smallest;
    }

    static float advancePhase(float phase, float increment) {
        const float next = phase + increment;
        return next < 1.0f ? next : next - 1.0f;
    }

    // 0.5 + 0.5 sin(2 pi sum), the sine in double.
    static float unitSine(float phaseSum) {
        const double sine = std::sin(static_cast<double>(phaseSum) * kTwoPi);
        return static_cast<float>(0.5 * sine + 0.5);
    }

    static float delaySamples(const VoiceShape& v, float sweep) {
        const float delayMs = v.baseDelayMs + v.depth * (sweep * kSweepSpanMs - kSweepHalfSpanMs);
        float samples = static_cast<float>(v.samplesPerMs * static_cast<double>(delayMs));
        if (!(samples >= 1.0f))
            samples = 1.0f;
        return std::min(samples, v.maxDelay);
    }

    static float panAngle(const VoiceShape& v, float drift) {
        const float r4 = v.random * 0.25f;
        const float a = 2.0f * drift * r4 - r4 + 0.25f;
        return static_cast<float>(static_cast<double>(a) * kPi);
    }

    // Linear interpolation at the read position of delaySamples behind the advanced write
    // index w.
    static float readTap(const float* buffer, std::size_t length, std::size_t w,
                         float delaySamples) {
        float r = static_cast<float>(w) - delaySamples;
        if (!(r >= 0.0f)) {
            r += static_cast<float>(length);
            if (!(r < static_cast<float>(length)))
                r = 0.0f;
        }
        const std::size_t i0 = static_cast<std::size_t>(r);
        const std::size_t i1 = i0 + 1 >= length ? 0 : i0 + 1;
        const float frac = r - std::trunc(r);
        return buffer[i0] + frac * (buffer[i1] - buffer[i0]);
    }

    static void spreadWet(float sumL, float sumR, float spread, float& wetL, float& wetR) {
        const float wL = sumL * kWetScale;
        const float wR = sumR * kWetScale;
        const float mid = (wL + wR) * 0.5f;
        wetL = mid + (wL - mid) * spread;
        wetR = mid + (wR - mid) * spread;
    }

    // The four voices' panned taps summed and spread, for frames that only read samples
    // written before the first of them.
    static void wetSignal(const Tap (&voices)[kNumVoices], float spread, float* wetL, float* wetR,
                          int count) {
        for (int n = 0; n < count; ++n)
            wetFrame(voices, n, spread, wetL[n], wetR[n]);
    }

    static void wetFrame(const Tap (&voices)[kNumVoices], int n, float spread, float& wetL,
                         float& wetR) {
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (const Tap& v : voices) {
            const std::size_t length = static_cast<std::size_t>(v.length);
            std::size_t w =
                static_cast<std::size_t>(v.writeIndex) + 1 + static_cast<std::size_t>(n);
            while (w >= length)
                w -= length;
            const float tap = readTap(v.buffer, length, w, v.delay[n]);
            sumL = sumL + v.gainL[n] * tap;
            sumR = sumR + v.gainR[n] * tap;
        }
        spreadWet(sumL, sumR, spread, wetL, wetR);
    }

    static float filterStep(Biquad& f, float input) {
        const double x = input;
        const double y = f.output(x);
        f.advance(x, y);
        return static_cast<float>(y);
    }

    // The wet signal of a stretch, then the filters over it.
    template <bool kStereo>
    static void wetAndFilters(const Tap (&voices)[kNumVoices], float spread, Filters& f,
                              const float* inL, const float* inR, float* wetL, float* wetR,
                              float* dryL, float* dryR, float* feedbackL, float* feedbackR,
                              int count) {
        wetSignal(voices, spread, wetL, wetR, count);
        if constexpr (kStereo)
            filterStereo(f, inL, inR, wetL, wetR, dryL, dryR, feedbackL, feedbackR, count);
        else
            filterMono(f, inL, wetL, wetR, dryL, feedbackL, feedbackR, count);
    }

    // Input high-passes and feedback low-passes, the only strictly sequential work.
    static void filterStereo(Filters& f, const float* inL, const float* inR, const float* wetL,
                             const float* wetR, float* dryL, float* dryR, float* feedbackL,
                             float* feedbackR, int count) {
        Biquad hl = f.lane[0];
        Biquad hr = f.lane[1];
        Biquad ll = f.lane[2];
        Biquad lr = f.lane[3];
        for (int n = 0; n < count; ++n) {
            dryL[n] = filterStep(hl, SignalGuard::input(inL[n]));
            dryR[n] = filterStep(hr, SignalGuard::input(inR[n]));
            feedbackL[n] = filterStep(ll, wetL[n]);
            feedbackR[n] = filterStep(lr, wetR[n]);
        }
        f.lane[0] = hl;
        f.lane[1] = hr;
        f.lane[2] = ll;
        f.lane[3] = lr;
    }

    static void filterMono(Filters& f, const float* in, const float* wetL, const float* wetR,
                           float* dry, float* feedbackL, float* feedbackR, int count) {
        Biquad h = f.lane[0];
        Biquad ll = f.lane[2];
        Biquad lr = f.lane[3];
        for (int n = 0; n < count; ++n) {
            dry[n] = filterStep(h, SignalGuard::input(in[n]));
            feedbackL[n] = filterStep(ll, wetL[n]);
            feedbackR[n] = filterStep(lr, wetR[n]);
        }
        f.lane[0] = h;
        f.lane[2] = ll;
        f.lane[3] = lr;
    }

    // previousL/R[n] is the feedback memory as frame n finds it.
    static void delayInputStereo(const float* dryL, const float* dryR, const float* previousL,
                                 const float* previousR, float feedback, float* input, int count) {
        for (int n = 0; n < count; ++n)
            input[n] = ((dryL[n] + dryR[n]) + feedback * (previousL[n] + previousR[n])) * 0.5f;
    }

    static void delayInputMono(const float* dry, const float* previousL, const float* previousR,
                               float feedback, float* input, int count) {
        const float share = 0.5f * feedback;
        for (int n = 0; n < count; ++n)
            input[n] = dry[n] + (previousL[n] + previousR[n]) * share;
    }

    // What a delay input becomes on its way into the lines; renderers may flush values far
    // below their accuracy bound.
    static float lineInput(float x) { return x; }

    // Whether count samples all lie within kStateLimit.
    static bool withinLimit(const float* x, std::size_t count) {
        return SignalGuard::within(x, count);
    }

    // count samples from one array to another that does not overlap it.
    static void copyRun(const float* from, float* to, int count) {
        std::copy(from, from + count, to);
    }

    // The same into every voice's array.
    static void copyRuns(const float* from, float* const (&to)[kNumVoices], int count) {
        for (float* line : to)
            copyRun(from, line, count);
    }

    static float mixSample(float dry, float wet, float mix, float g) {
        const float m = dry + mix * (wet - dry);
        return m + g * m;
    }

    static void mixOutput(const float* dry, const float* wet, float mix, float g, float* out,
                          int count) {
        for (int n = 0; n < count; ++n)
            out[n] = mixSample(dry[n], wet[n], mix, g);
    }
};

} // namespace Quavelle
