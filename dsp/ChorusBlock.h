#pragma once

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusMixing.h"
#include "dsp/ChorusPasses.h"
#include "dsp/ChorusReference.h"
#include "dsp/ChorusScratch.h"
#include "dsp/QuavelleDSP.h"
#include "dsp/SignalGuard.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace Quavelle {

// The sample loop reorganised for speed, on the passes of Passes (ChorusPasses or a vector
// version of it). The modulation does not depend on the signal, so for a chunk of frames all
// oscillators, delays and pan gains come first, and last as many calls as the chunk does while
// the parameters stay. A voice only reads samples written at least its delay ago, so within a
// stretch shorter than the smallest delay every tap can be read before any of the stretch's
// inputs is written; then only the filters run frame by frame. Where a delay is too short for
// that (low sample rates) the frames run in the per-sample order on the same modulation.
template <class Passes> class ChorusBlock {
public:
    static void processStereo(QuavelleDSP& dsp, ChorusScratch& scratch, const float* inL,
                              const float* inR, float* outL, float* outR, int frames) {
        if (frames < 1)
            return;
        if (!ready(dsp, scratch)) {
            ChorusReference::processStereo(dsp, inL, inR, outL, outR, frames);
            return;
        }
        render<true>(dsp, scratch, inL, inR, outL, outR, frames);
        SignalGuard::afterCall(dsp, frames, &Passes::withinLimit);
    }

    static void process(QuavelleDSP& dsp, ChorusScratch& scratch, const float* in, float* outL,
                        float* outR, int frames) {
        if (frames < 1)
            return;
        if (!ready(dsp, scratch)) {
            ChorusReference::process(dsp, in, outL, outR, frames);
            return;
        }
        render<false>(dsp, scratch, in, nullptr, outL, outR, frames);
        SignalGuard::afterCall(dsp, frames, &Passes::withinLimit);
    }

private:
    // Below this a stretch buys nothing over the per-sample order.
    static constexpr int kMinStretch = 16;
    // Read positions are rounded in single precision; these slots of margin keep a stretch
    // clear of the slots it writes whatever the rounding.
    static constexpr int kStretchMargin = 3;
    // Write indices and read positions must be exact in single precision and in int, and whole
    // positions below 2^23 for the vector passes' conversions (lines of up to 170 seconds).
    static constexpr std::size_t kMaxLength = std::size_t{1} << 23;

    using Tap = ChorusPasses::Tap;
    using Filters = ChorusPasses::Filters;
    using Oscillators = ChorusPasses::Oscillators;

    static bool ready(const QuavelleDSP& dsp, const ChorusScratch& scratch) {
        if (!scratch.prepared())
            return false;
        for (const ChorusVoice& v : dsp.voices) {
            const std::size_t length = v.delay.buffer.size();
            if (length < kDelayGuardSamples || length > kMaxLength || v.delay.writeIndex >= length)
                return false;
        }
        return true;
    }

    template <bool kStereo>
    static void render(QuavelleDSP& dsp, ChorusScratch& scratch, const float* inL, const float* inR,
                       float* outL, float* outR, int frames) {
        const ChorusMixing m = ChorusMixing::of(dsp, scratch.loudness);
        Oscillators osc = oscillators(dsp, kEachOscillator);
        VoiceShape shapes[kNumVoices];
        for (int v = 0; v < kNumVoices; ++v)
            shapes[v] = shape(dsp.voices[v]);
        for (int done = 0; done < frames;) {
            if (!continues(scratch, osc, shapes)) {
                // A new start computes what this call needs; a chunk that runs on, a whole one.
                const int needed = std::min(frames - done, ChorusScratch::kChunk);
                modulate(scratch, osc, shapes, roundUpToGroup(needed));
            } else if (scratch.next == scratch.available) {
                modulate(scratch, osc, shapes, ChorusScratch::kChunk);
            }
            const int first = scratch.next;
            const int count = std::min(frames - done, scratch.available - first);
            renderFrames<kStereo>(dsp, scratch, first, count, inL + done,
                                  kStereo ? inR + done : nullptr, outL + done, outR + done, m);
            scratch.next = first + count;
            const float* const phases = scratch.phaseRows() + kNumOscillators * scratch.next;
            std::copy(phases, phases + kNumOscillators, osc.phase);
            done += count;
        }
        for (int k = 0; k < kNumOscillators; ++k)
            oscillator(dsp, k).phase = osc.phase[k];
    }

    static int roundUpToGroup(int frames) {
        return (frames + ChorusScratch::kGroup - 1) / ChorusScratch::kGroup * ChorusScratch::kGroup;
    }

    // Whether the chunk in the scratch goes on from where the oscillators and voices are now.
    // Compared bit for bit, which is stricter than by value only for zeros of either sign.
    static bool continues(ChorusScratch& scratch, const Oscillators& osc,
                          const VoiceShape (&shapes)[kNumVoices]) {
        static_assert(sizeof(VoiceShape) == sizeof(double) + 4 * sizeof(float), "no padding");
        constexpr std::size_t kLanes = sizeof(float) * kNumOscillators;
        if (scratch.available == 0)
            return false;
        const std::uint64_t differ =
            differingBits<kLanes>(scratch.phaseRows() + kNumOscillators * scratch.next, osc.phase) |
            differingBits<kLanes>(scratch.increment, osc.increment) |
            differingBits<kLanes>(scratch.offset, osc.offset) |
            differingBits<sizeof(shapes)>(scratch.shape, shapes);
        return differ == 0;
    }

    // The bits in which two records of kBytes differ, OR-ed word by word: inline, as the C
    // library's comparison costs a short block more in its set-up than these few words.
    template <std::size_t kBytes> static std::uint64_t differingBits(const void* a, const void* b) {
        static_assert(kBytes % sizeof(std::uint64_t) == 0);
        const unsigned char* const x = static_cast<const unsigned char*>(a);
        const unsigned char* const y = static_cast<const unsigned char*>(b);
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < kBytes; i += sizeof(std::uint64_t)) {
            std::uint64_t u = 0;
            std::uint64_t v = 0;
            std::memcpy(&u, x + i, sizeof(u));
            std::memcpy(&v, y + i, sizeof(v));
            differ |= u ^ v;
        }
        return differ;
    }

    // Computes count frames of modulation from the oscillators' present phases.
    static void modulate(ChorusScratch& scratch, const Oscillators& osc,
                         const VoiceShape (&shapes)[kNumVoices], int count) {
        Oscillators stepped = osc;
        scratch.smallestDelay =
            Passes::modulation(stepped, shapes, modulationArrays(scratch, kEachVoice), count);
        scratch.delayStep = delayStep(osc, shapes);
        std::copy(osc.increment, osc.increment + kNumOscillators, scratch.increment);
        std::copy(osc.offset, osc.offset + kNumOscillators, scratch.offset);
        std::copy(shapes, shapes + kNumVoices, scratch.shape);
        scratch.next = 0;
        scratch.available = count;
    }

    // A bound on how far any voice's delay moves in a frame: its sweep's steepest slope, with
    // room for the roundings of delays and sines; infinite for oscillators that are not finite.
    static float delayStep(const Oscillators& osc, const VoiceShape (&shapes)[kNumVoices]) {
        float steepest = 0.0f;
        for (int v = 0; v < kNumVoices; ++v) {
            // d delay / d phase is samplesPerMs depth kSweepSpanMs pi cos(...).
            const double slope = shapes[v].samplesPerMs * std::fabs(shapes[v].depth) *
                                 kSweepSpanMs * kPi * std::fabs(osc.increment[v]);
            const float rounding = 0.01f + shapes[v].maxDelay * 0x1p-21f;
            const float bound = static_cast<float>(slope * 1.01) + rounding;
            if (!std::isfinite(bound))
                return std::numeric_limits<float>::infinity();
            steepest = std::max(steepest, bound);
        }
        return steepest;
    }

    // Frames first .. first + count - 1 of the chunk, in stretches where the delays allow.
    template <bool kStereo>
    static void renderFrames(QuavelleDSP& dsp, ChorusScratch& scratch, int first, int count,
                             const float* inL, const float* inR, float* outL, float* outR,
                             const ChorusMixing& m) {
        const int stretch = static_cast<int>(
            std::min(std::floor(scratch.smallestDelay) - static_cast<float>(kStretchMargin),
                     static_cast<float>(ChorusScratch::kChunk)));
        if (stretch < kMinStretch) {
            renderPerSample<kStereo>(dsp, scratch, first, count, inL, inR, outL, outR, m);
            return;
        }
        if (count <= stretch) {
            renderStretch<kStereo>(dsp, scratch, first, count, inL, inR, outL, outR, m);
            return;
        }
        // Stretches of even length in whole groups, so no stretch is a short remainder.
        const int stretches = (count + stretch - 1) / stretch;
        int even = roundUpToGroup((count + stretches - 1) / stretches);
        if (even > stretch)
            even = stretch / ChorusScratch::kGroup * ChorusScratch::kGroup;
        for (int k = 0; k < count;) {
            const int length = std::min(even, count - k);
            renderStretch<kStereo>(dsp, scratch, first + k, length, inL + k,
                                   kStereo ? inR + k : nullptr, outL + k, outR + k, m);
            k += length;
        }
    }

    static constexpr auto kEachOscillator = std::make_index_sequence<kNumOscillators>{};
    static constexpr auto kEachVoice = std::make_index_sequence<kNumVoices>{};

    // Oscillator k: the delay sweep of voice k for k < kNumVoices, else the pan drift of voice
    // k - kNumVoices.
    static Lfo& oscillator(QuavelleDSP& dsp, std::size_t k) {
        ChorusVoice& v = dsp.voices[k % kNumVoices];
        return k < kNumVoices ? v.lfo : v.drift;
    }

    // The pass records are built whole: filling them field by field after their default
    // initialisation costs more than a short block's processing.
    template <std::size_t... k>
    static Oscillators oscillators(QuavelleDSP& dsp, std::index_sequence<k...>) {
        return Oscillators{{oscillator(dsp, k).phase...},
                           {oscillator(dsp, k).increment...},
                           {oscillator(dsp, k).phaseOffset...}};
    }

    static VoiceShape shape(const ChorusVoice& v) {
        return VoiceShape{v.delay.sampleRate * kSecondsPerMs, v.baseDelayMs, v.depth, v.random,
                          static_cast<float>(v.delay.buffer.size() - 2)};
    }

    template <std::size_t... v>
    static ChorusPasses::Modulation modulationArrays(ChorusScratch& scratch,
                                                     std::index_sequence<v...>) {
        return ChorusPasses::Modulation{{scratch.delay(v)...}, {scratch.gainL(v)...},
                                        {scratch.gainR(v)...}, scratch.sweepRows(),
                                        scratch.driftRows(),   scratch.phaseRows(),
                                        &scratch.recurrence};
    }

    static Tap tap(const DelayLine& line, ChorusScratch& scratch, int voice, int first) {
        return Tap{line.buffer.data(),
                   static_cast<int>(line.buffer.size()),
                   static_cast<int>(line.writeIndex),
                   scratch.delay(voice) + first,
                   scratch.gainL(voice) + first,
                   scratch.gainR(voice) + first,
                   scratch.delayStep};
    }

    // Built whole, like the pass records: default-initialising them first costs a short
    // block more than its taps.
    struct Taps {
        Tap voice[kNumVoices];
    };

    template <std::size_t... v>
    static Taps taps(QuavelleDSP& dsp, ChorusScratch& scratch, int first,
                     std::index_sequence<v...>) {
        return Taps{{tap(dsp.voices[v].delay, scratch, static_cast<int>(v), first)...}};
    }

    // Whether the high-pass gives the same output on every frame of this input: the input is
    // exactly +0 throughout and a zero-input step leaves the state as it is. A silent tail
    // ends in such a state, a subnormal one in which the processor's arithmetic is slowest.
    static bool settledInSilence(const Biquad& f, const float* in, int length) {
        Biquad next = f;
        next.advance(0.0, next.output(0.0));
        if (std::memcmp(&next.z1, &f.z1, sizeof(double)) != 0 ||
            std::memcmp(&next.z2, &f.z2, sizeof(double)) != 0)
            return false;
        std::uint32_t bits = 0;
        for (int n = 0; n < length; ++n) {
            std::uint32_t b = 0;
            std::memcpy(&b, in + n, sizeof(b));
            bits |= b;
        }
        return bits == 0;
    }

    static Filters loadFilters(const QuavelleDSP& dsp) {
        return Filters{{dsp.highPassL, dsp.highPassR, dsp.lowPassL, dsp.lowPassR}};
    }

    template <bool kStereo>
    static void renderStretch(QuavelleDSP& dsp, ChorusScratch& scratch, int first, int length,
                              const float* inL, const float* inR, float* outL, float* outR,
                              const ChorusMixing& m) {
        const Taps voices = taps(dsp, scratch, first, kEachVoice);
        float* const wetL = scratch.wetL();
        float* const wetR = scratch.wetR();
        float* const feedbackL = scratch.feedbackL();
        float* const feedbackR = scratch.feedbackR();
        feedbackL[0] = dsp.feedbackL;
        feedbackR[0] = dsp.feedbackR;
        Filters filters = loadFilters(dsp);
        // The exact renderers skip a high-pass settled in silence, whose state is subnormal;
        // the others flush such states instead, a change far below their accuracy bound.
        bool settledL = false;
        bool settledR = false;
        if constexpr (Passes::kExact) {
            settledL = settledInSilence(dsp.highPassL, inL, length);
            settledR = kStereo && settledInSilence(dsp.highPassR, inR, length);
        }
        if (settledL)
            filters.lane[0] = Passes::kInertFilter;
        if (settledR)
            filters.lane[1] = Passes::kInertFilter;
        float* const dryL = scratch.dryL();
        float* const dryR = kStereo ? scratch.dryR() : dryL;
        float* const input = scratch.delayInput();
        Passes::template wetAndFilters<kStereo>(voices.voice, m.spread, filters, inL, inR, wetL,
                                                wetR, dryL, dryR, feedbackL + 1, feedbackR + 1,
                                                length);
        if constexpr (!Passes::kExact)
            flushTinyStates(filters);
        if (settledL)
            std::fill(dryL, dryL + length, static_cast<float>(dsp.highPassL.output(0.0)));
        else
            dsp.highPassL = filters.lane[0];
        if constexpr (kStereo) {
            if (settledR)
                std::fill(dryR, dryR + length, static_cast<float>(dsp.highPassR.output(0.0)));
            else
                dsp.highPassR = filters.lane[1];
            Passes::delayInputStereo(dryL, dryR, feedbackL, feedbackR, m.feedback, input, length);
        } else {
            Passes::delayInputMono(dryL, feedbackL, feedbackR, m.feedback, input, length);
        }
        dsp.lowPassL = filters.lane[2];
        dsp.lowPassR = filters.lane[3];
        dsp.feedbackL = feedbackL[length];
        dsp.feedbackR = feedbackR[length];

        writeAllInputs(dsp, input, length);

        Passes::mixOutput(dryL, wetL, m.mix, m.loudness, outL, length);
        Passes::mixOutput(dryR, wetR, m.mix, m.loudness, outR, length);
    }

    // Filter states this small only decay further, into subnormal values on which the
    // processor's arithmetic is slowest; what they add to the output is far below any bound.
    static void flushTinyStates(Filters& filters) {
        for (Biquad& f : filters.lane) {
            if (std::fabs(f.z1) < kTinyState && std::fabs(f.z2) < kTinyState)
                f.z1 = f.z2 = 0.0;
        }
    }
    static constexpr double kTinyState = 0x1p-500;

    // The stretch's delay inputs into every line. The lines have one length and are written in
    // step, so usually all take them at one index without wrapping, in one pass.
    static void writeAllInputs(QuavelleDSP& dsp, const float* input, int length) {
        const DelayLine& first = dsp.voices[0].delay;
        const std::size_t start = first.writeIndex;
        const std::size_t end = start + static_cast<std::size_t>(length);
        bool inStep = end < first.buffer.size();
        for (const ChorusVoice& v : dsp.voices)
            inStep = inStep && v.delay.writeIndex == start &&
                     v.delay.buffer.size() == first.buffer.size();
        if (!inStep) {
            for (ChorusVoice& v : dsp.voices)
                writeInputs(v.delay, input, length);
            return;
        }
        float* lines[kNumVoices];
        for (int v = 0; v < kNumVoices; ++v) {
            lines[v] = dsp.voices[v].delay.buffer.data() + start;
            dsp.voices[v].delay.writeIndex = end;
        }
        Passes::copyRuns(input, lines, length);
    }

    // The stretch's delay inputs into the circular buffer; a stretch is shorter than the line.
    static void writeInputs(DelayLine& line, const float* input, int length) {
        const std::size_t size = line.buffer.size();
        const std::size_t count = static_cast<std::size_t>(length);
        const std::size_t start = line.writeIndex;
        const std::size_t head = std::min(count, size - start);
        float* const buffer = line.buffer.data();
        Passes::copyRun(input, buffer + start, static_cast<int>(head));
        Passes::copyRun(input + head, buffer, static_cast<int>(count - head));
        line.writeIndex = start + count >= size ? start + count - size : start + count;
    }

    // The per-sample order of the reference, on the modulation already in the scratch.
    template <bool kStereo>
    static void renderPerSample(QuavelleDSP& dsp, ChorusScratch& scratch, int first, int count,
                                const float* inL, const float* inR, float* outL, float* outR,
                                const ChorusMixing& m) {
        for (int n = 0; n < count; ++n) {
            const int frame = first + n;
            const double xL = SignalGuard::input(inL[n]);
            const double yL = dsp.highPassL.output(xL);
            const float dryL = static_cast<float>(yL);
            double xR = 0.0;
            double yR = 0.0;
            float dryR = dryL;
            float input = 0.0f;
            if constexpr (kStereo) {
                xR = SignalGuard::input(inR[n]);
                yR = dsp.highPassR.output(xR);
                dryR = static_cast<float>(yR);
                input = ((dryL + dryR) + m.feedback * (dsp.feedbackL + dsp.feedbackR)) * 0.5f;
            } else {
                input = dryL + (dsp.feedbackL + dsp.feedbackR) * (0.5f * m.feedback);
            }
            input = Passes::lineInput(input);

            float sumL = 0.0f;
            float sumR = 0.0f;
            for (int v = 0; v < kNumVoices; ++v) {
                DelayLine& line = dsp.voices[v].delay;
                const std::size_t size = line.buffer.size();
                line.buffer[line.writeIndex] = input;
                line.writeIndex = line.writeIndex + 1 >= size ? 0 : line.writeIndex + 1;
                const float tap = ChorusPasses::readTap(line.buffer.data(), size, line.writeIndex,
                                                        scratch.delay(v)[frame]);
                sumL = sumL + scratch.gainL(v)[frame] * tap;
                sumR = sumR + scratch.gainR(v)[frame] * tap;
            }

            dsp.highPassL.advance(xL, yL);
            if constexpr (kStereo)
                dsp.highPassR.advance(xR, yR);

            float wetL = 0.0f;
            float wetR = 0.0f;
            ChorusPasses::spreadWet(sumL, sumR, m.spread, wetL, wetR);
            dsp.feedbackL = ChorusPasses::filterStep(dsp.lowPassL, wetL);
            dsp.feedbackR = ChorusPasses::filterStep(dsp.lowPassR, wetR);
            outL[n] = ChorusPasses::mixSample(dryL, wetL, m.mix, m.loudness);
            outR[n] = ChorusPasses::mixSample(dryR, wetR, m.mix, m.loudness);
        }
    }
};

} // namespace Quavelle
