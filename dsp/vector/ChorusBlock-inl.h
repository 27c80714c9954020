// The block renderer: the sample loop reorganised to work on many frames at once, over the
// topic passes, with the precision of Precision (Precision-inl.h). The modulation does not
// depend on the signal, so a chunk's delays and pan gains come first and serve as many calls as
// it lasts; within a stretch every tap can be read before any input is written, so only the
// filters run frame by frame. Where a delay is too short for stretches (low sample rates) the
// frames run in the reference's order on the same modulation. Compiled once per target.
#if defined(QUAVELLE_DSP_CHORUS_BLOCK_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_CHORUS_BLOCK_INL_H_
#undef QUAVELLE_DSP_CHORUS_BLOCK_INL_H_
#else
#define QUAVELLE_DSP_CHORUS_BLOCK_INL_H_
#endif

#include "dsp/ChorusCall.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusReference.h"
#include "dsp/ChorusScratch.h"
#include "dsp/QuavelleDSP.h"
#include "dsp/SignalGuard.h"
#include "dsp/vector/Filters-inl.h"
#include "dsp/vector/Mixing-inl.h"
#include "dsp/vector/Oscillators-inl.h"
#include "dsp/vector/Taps-inl.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> class ChorusBlock {
public:
    static void processStereo(QuavelleDSP& dsp, ChorusScratch& scratch, const float* inL,
                              const float* inR, float* outL, float* outR, int frames) {
        run<true>(dsp, scratch, inL, inR, outL, outR, frames);
    }

    static void process(QuavelleDSP& dsp, ChorusScratch& scratch, const float* in, float* outL,
                        float* outR, int frames) {
        run<false>(dsp, scratch, in, in, outL, outR, frames);
    }

private:
    using Block = Mixing<Precision>;
    static constexpr int kChunk = ChorusScratch::kChunk;
    static constexpr int kKnot = ChorusScratch::kKnot;
    // Below this a stretch buys nothing over the per-sample order.
    static constexpr int kMinStretch = 16;
    // Read positions are rounded in single precision; these slots of margin keep a stretch
    // clear of the slots it writes whatever the rounding.
    static constexpr int kStretchMargin = 3;
    // Write indices and read positions must be exact in single precision and in int, and whole
    // positions below 2^23 for the taps' conversions (lines of up to 170 seconds).
    static constexpr std::size_t kMaxLength = std::size_t{1} << 23;

    // The mixing of a call's frames within the chunk, a value each or one for all.
    struct Runs {
        ParamRun mix;
        ParamRun loudness;
        ParamRun spread;
        ParamRun feedback;
        ParamRun resume;
        ParamRun level;
        bool fading = false; // level moves

        Runs from(int n) const {
            return {mix.from(n),    loudness.from(n), spread.from(n), feedback.from(n),
                    resume.from(n), level.from(n),    fading};
        }
    };

    // mono reads inL alone (inR is the same buffer) and gives both outputs.
    template <bool kStereo>
    static void run(QuavelleDSP& dsp, ChorusScratch& scratch, const float* inL, const float* inR,
                    float* outL, float* outR, int frames) {
        if (frames < 1)
            return;
        if (!ready(dsp, scratch)) {
            if constexpr (kStereo)
                ChorusReference::processStereo(dsp, inL, inR, outL, outR, frames);
            else
                ChorusReference::process(dsp, inL, outL, outR, frames);
            return;
        }
        if (!ChorusCall::begin(dsp)) {
            ChorusCall::passInput(inL, inR, outL, outR, frames);
            return;
        }
        for (int done = 0; done < frames;) {
            if (!continues(dsp, scratch)) {
                // A new start computes what this call needs; a chunk that runs on, a whole one.
                modulate(dsp, scratch, roundUpToKnot(std::min(frames - done, kChunk)), done);
            } else if (scratch.next == scratch.available) {
                modulate(dsp, scratch, kChunk, done);
            }
            const int count = std::min(frames - done, scratch.available - scratch.next);
            framesOfChunk<kStereo>(dsp, scratch, count, done, inL + done, inR + done, outL + done,
                                   outR + done);
            scratch.next += count;
            storePhases(dsp, scratch.phaseRows() + kNumOscillators * scratch.next);
            done += count;
        }
        ChorusCall::end(dsp, frames);
        SignalGuard::afterCall(dsp, frames, &Block::withinLimit);
    }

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

    static int roundUpToKnot(int frames) { return (frames + kKnot - 1) / kKnot * kKnot; }

    static VoiceShape shape(const ChorusVoice& v) {
        return VoiceShape{v.delay.sampleRate * kSecondsPerMs, v.baseDelayMs,
                          static_cast<float>(v.delay.buffer.size() - 2)};
    }

    template <class T> static std::uint64_t bitsOf(T x) {
        static_assert(sizeof(T) <= sizeof(std::uint64_t));
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof(T));
        return b;
    }

    // Whether the chunk goes on from where the oscillators, the voices and their glides are
    // now. Compared bit for bit, which is stricter than by value only for zeros of either sign.
    static bool continues(const QuavelleDSP& dsp, ChorusScratch& s) {
        if (s.available == 0 || s.glides != dsp.glides.version)
            return false;
        const float* const phase = s.phaseRows() + kNumOscillators * s.next;
        std::uint64_t differ = 0;
        for (int v = 0; v < kNumVoices; ++v) {
            const ChorusVoice& voice = dsp.voices[v];
            const VoiceShape now = shape(voice);
            differ |= bitsOf(voice.lfo.phase) ^ bitsOf(phase[sweepLane(v)]);
            differ |= bitsOf(voice.drift.phase) ^ bitsOf(phase[driftLane(v)]);
            differ |= bitsOf(voice.lfo.increment) ^ bitsOf(s.increment[sweepLane(v)]);
            differ |= bitsOf(voice.drift.increment) ^ bitsOf(s.increment[driftLane(v)]);
            differ |= bitsOf(voice.lfo.phaseOffset) ^ bitsOf(s.offset[sweepLane(v)]);
            differ |= bitsOf(voice.drift.phaseOffset) ^ bitsOf(s.offset[driftLane(v)]);
            differ |= bitsOf(now.samplesPerMs) ^ bitsOf(s.shape[v].samplesPerMs);
            differ |= bitsOf(now.baseDelayMs) ^ bitsOf(s.shape[v].baseDelayMs);
            differ |= bitsOf(now.maxDelay) ^ bitsOf(s.shape[v].maxDelay);
        }
        return differ == 0;
    }

    static ChorusOscillators oscillators(const QuavelleDSP& dsp) {
        ChorusOscillators osc;
        for (int v = 0; v < kNumVoices; ++v) {
            const ChorusVoice& voice = dsp.voices[v];
            for (const auto& [lane, lfo] :
                 {std::pair{sweepLane(v), &voice.lfo}, std::pair{driftLane(v), &voice.drift}}) {
                osc.phase[lane] = lfo->phase;
                osc.increment[lane] = lfo->increment;
                osc.offset[lane] = lfo->phaseOffset;
            }
        }
        return osc;
    }

    static void storePhases(QuavelleDSP& dsp, const float* phases) {
        for (int v = 0; v < kNumVoices; ++v) {
            dsp.voices[v].lfo.phase = phases[sweepLane(v)];
            dsp.voices[v].drift.phase = phases[driftLane(v)];
        }
    }

    // A chunk of count frames (whole knots) from the oscillators' present phases, for the
    // call's frames from offset on.
    static void modulate(const QuavelleDSP& dsp, ChorusScratch& s, int count, int offset) {
        ChorusOscillators osc = oscillators(dsp);
        std::copy(osc.increment, osc.increment + kNumOscillators, s.increment);
        std::copy(osc.offset, osc.offset + kNumOscillators, s.offset);
        for (int v = 0; v < kNumVoices; ++v)
            s.shape[v] = shape(dsp.voices[v]);
        s.glides = dsp.glides.version;

        s.knotted = Precision::steppedSines(osc, s, count, dsp.glides.random);
        if (!s.knotted) {
            s.recurrence.valid = false;
            PhaseSteps::run(osc, s, count);
            Precision::unitSines(s.sweepRows(), kNumVoices * count);
            Precision::unitSines(s.driftRows(), kNumVoices * count);
        }
        s.smallestDelay = VoiceModulation<Precision>::run(
            s.shape, dsp.glides.depth, dsp.glides.random, offset, s.knotted, s, count);
        s.delayStep = delayStep(s, dsp.glides);
        s.next = 0;
        s.available = count;
    }

    // A bound on how far any voice's delay moves in a frame: its sweep's steepest slope at the
    // largest depth it glides through, and the glide's own, with room for the roundings of
    // delays and sines; infinite for oscillators or glides that are not finite.
    static float delayStep(const ChorusScratch& s, const ChorusGlides& glides) {
        float steepest = 0.0f;
        for (int v = 0; v < kNumVoices; ++v) {
            const Glide& depth = glides.depth[v];
            const double largest = std::max(std::fabs(depth.from), std::fabs(depth.to));
            // d delay / d phase is samplesPerMs depth kSweepSpanMs pi cos(...).
            const double sweep = s.shape[v].samplesPerMs * largest * kSweepSpanMs * kPi *
                                 std::fabs(s.increment[sweepLane(v)]);
            const double glide = depth.moving() ? s.shape[v].samplesPerMs * kSweepHalfSpanMs *
                                                      std::fabs(depth.delta) * depth.perFrame
                                                : 0.0;
            const float rounding = 0.01f + s.shape[v].maxDelay * 0x1p-21f;
            const float bound = static_cast<float>((sweep + glide) * 1.01) + rounding;
            if (!std::isfinite(bound))
                return std::numeric_limits<float>::infinity();
            steepest = std::max(steepest, bound);
        }
        return steepest;
    }

    // count frames of the call from offset on, the chunk's from scratch.next on.
    template <bool kStereo>
    static void framesOfChunk(QuavelleDSP& dsp, ChorusScratch& s, int count, int offset,
                              const float* inL, const float* inR, float* outL, float* outR) {
        const Runs runs = mixingRuns(dsp, s, count, offset);
        const int stretch = static_cast<int>(
            std::min(std::floor(s.smallestDelay) - static_cast<float>(kStretchMargin),
                     static_cast<float>(kChunk)));
        if (stretch < kMinStretch) {
            perSample<kStereo>(dsp, s, count, runs, inL, inR, outL, outR);
            return;
        }
        // Stretches of even length in whole knots, so no stretch is a short remainder.
        int even = count;
        if (count > stretch) {
            const int stretches = (count + stretch - 1) / stretch;
            even = roundUpToKnot((count + stretches - 1) / stretches);
            if (even > stretch)
                even = stretch / kKnot * kKnot;
        }
        for (int k = 0; k < count;) {
            const int length = std::min(even, count - k);
            stretchFrames<kStereo>(dsp, s, s.next + k, length, runs.from(k), inL + k, inR + k,
                                   outL + k, outR + k);
            k += length;
        }
    }

    // What glides over these frames, a value a frame; what holds, one value.
    static Runs mixingRuns(const QuavelleDSP& dsp, ChorusScratch& s, int count, int offset) {
        const ChorusGlides& g = dsp.glides;
        const auto run = [&](const Glide& glide, ChorusScratch::Mixing array) {
            if (!glide.moving())
                return ParamRun{nullptr, glide.to};
            Block::glideRun(glide, glide.elapsed + offset + 1, s.mixing(array), count);
            return ParamRun{s.mixing(array), 0.0f};
        };
        Runs runs;
        runs.mix = run(g.mix, ChorusScratch::kMix);
        runs.spread = run(g.spread, ChorusScratch::kSpread);
        runs.feedback = run(g.feedback, ChorusScratch::kFeedback);
        runs.resume = run(dsp.fade.resume, ChorusScratch::kResume);
        runs.level = run(dsp.fade.level, ChorusScratch::kLevel);
        runs.fading = dsp.fade.level.moving();
        const float held = heldLoudness(s, g.mix.to);
        if (runs.mix.values != nullptr) {
            // The frames from the glide's end take the held factor, as a later call would.
            float* const loudness = s.mixing(ChorusScratch::kLoudness);
            const int moving = std::clamp(g.mix.length - (g.mix.elapsed + offset + 1), 0, count);
            Precision::loudness(runs.mix.values, loudness, moving);
            std::fill(loudness + moving, loudness + count, held);
            runs.loudness = {loudness, 0.0f};
        } else {
            runs.loudness = {nullptr, held};
        }
        return runs;
    }

    // sin(pi mix) x kLoudnessBump, from cache where mix is the one it was made for.
    static float heldLoudness(ChorusScratch& s, float mix) {
        ChorusScratch::Loudness& cache = s.loudness;
        if (!cache.valid || bitsOf(cache.mix) != bitsOf(mix)) {
            cache.mix = mix;
            cache.loudness = std::sin(mix * kPiSingle) * kLoudnessBump;
            cache.valid = true;
        }
        return cache.loudness;
    }

    // One stretch: the taps, then the filters, the delay inputs into the lines, the mix.
    template <bool kStereo>
    static void stretchFrames(QuavelleDSP& dsp, ChorusScratch& s, int first, int length,
                              const Runs& runs, const float* inL, const float* inR, float* outL,
                              float* outR) {
        Block::guardInput(inL, s.inputL(), length);
        if constexpr (kStereo)
            Block::guardInput(inR, s.inputR(), length);

        WetSignal::Tap taps[kNumVoices];
        for (int v = 0; v < kNumVoices; ++v) {
            const DelayLine& line = dsp.voices[v].delay;
            taps[v] = WetSignal::tap(line.buffer.data(), static_cast<int>(line.buffer.size()),
                                     static_cast<int>(line.writeIndex), s.delay(v) + first,
                                     s.gainL(v) + first, s.gainR(v) + first, s.delayStep, length);
        }
        WetSignal::run(taps, runs.spread, s.wetL(), s.wetR(), length);

        float* const feedbackL = s.feedbackL();
        float* const feedbackR = s.feedbackR();
        feedbackL[0] = dsp.feedbackL;
        feedbackR[0] = dsp.feedbackR;
        FilterBank<Precision> filters = FilterBank<Precision>::load(dsp, kStereo);
        const float* in[kNumFilters];
        float* out[kNumFilters];
        for (int i = 0; i < kNumFilters; ++i) {
            in[i] = signal(s, kFilterRows[i].input, kStereo);
            out[i] = signal(s, kFilterRows[i].output, kStereo);
        }
        filters.run(in, out, length);
        filters.store(dsp, kStereo);
        dsp.feedbackL = feedbackL[length];
        dsp.feedbackR = feedbackR[length];

        float* const dryL = s.dryL();
        float* const dryR = kStereo ? s.dryR() : dryL;
        if constexpr (kStereo)
            Block::delayInputStereo(dryL, dryR, feedbackL, feedbackR, runs.feedback, runs.resume,
                                    s.delayInput(), length);
        else
            Block::delayInputMono(dryL, feedbackL, feedbackR, runs.feedback, runs.resume,
                                  s.delayInput(), length);
        writeInputs(dsp, s.delayInput(), length);

        const float* const dry[2] = {dryL, dryR};
        const float* const wet[2] = {s.wetL(), s.wetR()};
        const float* const raw[2] = {inL, inR};
        float* const outputs[2] = {outL, outR};
        Block::mixOutputs(dry, wet, raw, runs.mix, runs.loudness,
                          runs.fading ? &runs.level : nullptr, outputs, length);
    }

    // Where a filter of kFilterRows reads or writes; null where mono has no such signal.
    static float* signal(ChorusScratch& s, FilterSignal which, bool stereo) {
        switch (which) {
        case FilterSignal::kInputLeft:
            return s.inputL();
        case FilterSignal::kInputRight:
            return stereo ? s.inputR() : nullptr;
        case FilterSignal::kWetLeft:
            return s.wetL();
        case FilterSignal::kWetRight:
            return s.wetR();
        case FilterSignal::kDryLeft:
            return s.dryL();
        case FilterSignal::kDryRight:
            return stereo ? s.dryR() : nullptr;
        case FilterSignal::kFeedbackLeft:
            return s.feedbackL() + 1;
        case FilterSignal::kFeedbackRight:
            return s.feedbackR() + 1;
        }
        return nullptr;
    }

    // The stretch's delay inputs into every line. The lines have one length and are written in
    // step, so usually all take them at one index without wrapping, in one pass.
    static void writeInputs(QuavelleDSP& dsp, const float* input, int length) {
        const DelayLine& first = dsp.voices[0].delay;
        const std::size_t start = first.writeIndex;
        const std::size_t end = start + static_cast<std::size_t>(length);
        bool inStep = end < first.buffer.size();
        for (const ChorusVoice& v : dsp.voices)
            inStep = inStep && v.delay.writeIndex == start &&
                     v.delay.buffer.size() == first.buffer.size();
        if (inStep) {
            float* lines[kNumVoices];
            for (int v = 0; v < kNumVoices; ++v) {
                lines[v] = dsp.voices[v].delay.buffer.data() + start;
                dsp.voices[v].delay.writeIndex = end;
            }
            Block::copyRuns(input, lines, length);
            return;
        }
        for (ChorusVoice& v : dsp.voices) {
            DelayLine& line = v.delay;
            const std::size_t size = line.buffer.size();
            const std::size_t count = static_cast<std::size_t>(length);
            const std::size_t at = line.writeIndex;
            const std::size_t head = std::min(count, size - at);
            float* const buffer = line.buffer.data();
            float* const headRun[1] = {buffer + at};
            float* const tailRun[1] = {buffer};
            Block::copyRuns(input, headRun, static_cast<int>(head));
            Block::copyRuns(input + head, tailRun, static_cast<int>(count - head));
            line.writeIndex = at + count >= size ? at + count - size : at + count;
        }
    }

    // The reference's frames on the chunk's modulation, for delays too short for stretches.
    template <bool kStereo>
    static void perSample(QuavelleDSP& dsp, ChorusScratch& s, int count, const Runs& runs,
                          const float* inL, const float* inR, float* outL, float* outR) {
        const auto valueAt = [](const ParamRun& r, int n) {
            return r.values != nullptr ? r.values[n] : r.value;
        };
        for (int n = 0; n < count; ++n) {
            const int frame = s.next + n;
            ChorusReference::VoiceTap taps[kNumVoices];
            for (int v = 0; v < kNumVoices; ++v)
                taps[v] = {s.delay(v)[frame], s.gainL(v)[frame], s.gainR(v)[frame]};
            ChorusReference::Mixing m;
            m.mix = valueAt(runs.mix, n);
            m.loudness = valueAt(runs.loudness, n);
            m.spread = valueAt(runs.spread, n);
            m.feedback = valueAt(runs.feedback, n);
            m.level = runs.fading ? valueAt(runs.level, n) : 1.0f;
            m.resume = valueAt(runs.resume, n);
            ChorusReference::frame<kStereo>(dsp, taps, m, inL[n], inR[n], outL[n], outR[n]);
        }
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
