// The block renderer: the sample loop reorganised to work on many frames at once, over the
// topic passes, with the precision of Precision (Precision-inl.h). The modulation does not
// depend on the signal, so a chunk's delays and pan gains come first and serve as many calls as
// it lasts; within a stretch every tap can be read before any input is written, so only the
// filters run frame by frame (a stretch's last frame on its own: SingleFrame-inl.h). Where a
// delay is too short for stretches (low sample rates) the frames run in the reference's order on
// the same modulation. The scratch holds the signal state from one call to the next
// (HeldState-inl.h). Compiled once per target.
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
#include "dsp/vector/HeldState-inl.h"
#include "dsp/vector/Mixing-inl.h"
#include "dsp/vector/Oscillators-inl.h"
#include "dsp/vector/SingleFrame-inl.h"
#include "dsp/vector/Taps-inl.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> class ChorusBlock {
public:
    static void processStereo(QuavelleDSP& dsp, ChorusState& state, ChorusScratch& scratch,
                              const float* inL, const float* inR, float* outL, float* outR,
                              int frames) {
        run<true>(dsp, state, scratch, inL, inR, outL, outR, frames);
    }

    static void process(QuavelleDSP& dsp, ChorusState& state, ChorusScratch& scratch,
                        const float* in, float* outL, float* outR, int frames) {
        run<false>(dsp, state, scratch, in, in, outL, outR, frames);
    }

private:
    using Block = Mixing<Precision>;
    using Filters = FilterBank<Precision>;
    using Held = HeldState<Precision>;
    static constexpr int kChunk = ChorusScratch::kChunk;
    static constexpr int kKnot = ChorusScratch::kKnot;
    // Below this a stretch buys nothing over the per-sample order.
    static constexpr int kMinStretch = 16;
    // Frames left after a stretch's whole vectors, from which a part-filled vector costs less
    // than as many single frames (two single frames, their filters' recursion one after the
    // other, cost less than a vector's fixed work).
    static constexpr int kPartVector = 3;
    // Read positions are rounded in single precision; these slots of margin keep a stretch
    // clear of the slots it writes whatever the rounding.
    static constexpr int kStretchMargin = 3;

    using Lines = ChorusScratch::Lines;

    // The mixing of a call's frames within the chunk, a value each or one for all.
    struct Runs {
        ParamRun mix;
        ParamRun loudness;
        ParamRun spread;
        ParamRun feedback;
        ParamRun resume;
        ParamRun level;
        bool fading = false;  // level moves
        bool gliding = false; // some run has a value a frame

        // Frame n's values.
        ChorusReference::Mixing at(int n) const {
            if (!gliding)
                return {mix.value, loudness.value, spread.value, feedback.value, 1.0f, 1.0f};
            return {mix.at(n),
                    loudness.at(n),
                    spread.at(n),
                    feedback.at(n),
                    fading ? level.at(n) : 1.0f,
                    resume.at(n)};
        }

        Runs from(int n) const {
            return {mix.from(n),    loudness.from(n), spread.from(n), feedback.from(n),
                    resume.from(n), level.from(n),    fading,         gliding};
        }
    };

    // The caller's buffers from a pass's first frame on.
    struct Buffers {
        const float* inL;
        const float* inR;
        float* outL;
        float* outR;

        Buffers from(int n) const { return {inL + n, inR + n, outL + n, outR + n}; }
    };

    // mono reads inL alone (inR is the same buffer) and gives both outputs. The scratch holds
    // the signal state from one call to the next, so a call takes it from the engine only where
    // the engine has had it back (ChorusScratch::holdsState) and gives it back never.
    template <bool kStereo>
    static void run(QuavelleDSP& dsp, ChorusState& state, ChorusScratch& scratch, const float* inL,
                    const float* inR, float* outL, float* outR, int frames) {
        if (frames < 1)
            return;
        if (!ChorusCall::begin(dsp, state, !scratch.holdsState)) {
            ChorusCall::passInput(inL, inR, outL, outR, frames);
            return;
        }
        // Taken after begin, which clears the engine when it comes back from the input; the
        // reference's begin then finds nothing more to do.
        const bool holds = scratch.holdsState && Filters::template holds<kStereo>(scratch.filters);
        if (!holds && !Held::template take<kStereo>(dsp, state, scratch)) {
            if constexpr (kStereo)
                ChorusReference::processStereo(dsp, inL, inR, outL, outR, frames);
            else
                ChorusReference::process(dsp, inL, outL, outR, frames);
            return;
        }
        // The engine's own buffers, should it be a copy of the one the scratch last worked for.
        for (int v = 0; v < kNumVoices; ++v)
            scratch.lines.buffer[v] = state.voices[v].delay.buffer.data();
        const Buffers io{inL, inR, outL, outR};
        // Whether the chunk still applies is settled once: nothing it depends on changes within
        // a call. A new start computes what this call needs; a chunk that runs on, a whole one.
        bool fresh = scratch.available == 0 || scratch.glides != dsp.glides.version;
        for (int done = 0; done < frames;) {
            if (fresh || scratch.next == scratch.available)
                modulate(dsp, state, scratch,
                         fresh ? roundUpToKnot(std::min(frames - done, kChunk)) : kChunk, done);
            fresh = false;
            const int count = std::min(frames - done, scratch.available - scratch.next);
            framesOfChunk<kStereo>(dsp, state, scratch, count, done, io.from(done));
            scratch.next += count;
            done += count;
        }
        ChorusCall::end(dsp, frames);
        const Lines& lines = scratch.lines;
        if (!(Filters::template within<kStereo>(state, scratch.filters) &&
              SignalGuard::within(scratch.feedback[0]) &&
              SignalGuard::within(scratch.feedback[1]) &&
              SignalGuard::writtenWithin(lines.buffer[0], static_cast<std::size_t>(lines.length[0]),
                                         static_cast<std::size_t>(lines.writeIndex[0]), frames,
                                         &Block::withinLimit)))
            SignalGuard::clearSignal(dsp.state());
    }

    static int roundUpToKnot(int frames) { return (frames + kKnot - 1) / kKnot * kKnot; }

    static VoiceShape shape(const ChorusVoice& v) {
        return VoiceShape{v.delay.sampleRate * kSecondsPerMs, v.baseDelayMs,
                          static_cast<float>(v.delay.buffer.size() - 2)};
    }

    // A chunk of count frames (whole knots) from the oscillators' present phases, for the
    // call's frames from offset on.
    static void modulate(const QuavelleDSP& dsp, const ChorusState& state, ChorusScratch& s,
                         int count, int offset) {
        ChorusOscillators osc = s.oscillators;
        std::copy_n(s.phaseRows() + kNumOscillators * s.next, kNumOscillators, osc.phase);
        for (int v = 0; v < kNumVoices; ++v) {
            s.shape[v] = shape(state.voices[v]);
            s.length[v] = static_cast<int>(state.voices[v].delay.buffer.size());
        }
        s.glides = dsp.glides.version;

        s.knotted = Precision::steppedSines(osc, s, count, dsp.glides.random);
        if (!s.knotted) {
            s.recurrence.valid = false;
            PhaseSteps::run(osc, s, count);
            Precision::unitSines(s.sweepRows(), kNumVoices * count);
            Precision::unitSines(s.driftRows(), kNumVoices * count);
        }
        s.stretch = stretchOf(VoiceModulation<Precision>::run(
            s.shape, dsp.glides.depth, dsp.glides.random, offset, s.knotted, s, count));
        s.delayStep = delayStep(osc, s.shape, dsp.glides);
        s.next = 0;
        s.available = count;
    }

    // A bound on how far any voice's delay moves in a frame: its sweep's steepest slope at the
    // largest depth it glides through, and the glide's own, with room for the roundings of
    // delays and sines; infinite for oscillators or glides that are not finite.
    static float delayStep(const ChorusOscillators& osc, const VoiceShape (&shapes)[kNumVoices],
                           const ChorusGlides& glides) {
        float steepest = 0.0f;
        for (int v = 0; v < kNumVoices; ++v) {
            const Glide& depth = glides.depth[v];
            const double largest = std::max(std::fabs(depth.from), std::fabs(depth.to));
            // d delay / d phase is samplesPerMs depth kSweepSpanMs pi cos(...).
            const double sweep = shapes[v].samplesPerMs * largest * kSweepSpanMs * kPi *
                                 std::fabs(osc.increment[sweepLane(v)]);
            const double glide = depth.moving() ? shapes[v].samplesPerMs * kSweepHalfSpanMs *
                                                      std::fabs(depth.delta) * depth.perFrame
                                                : 0.0;
            const float rounding = 0.01f + shapes[v].maxDelay * 0x1p-21f;
            const float bound = static_cast<float>((sweep + glide) * 1.01) + rounding;
            if (!std::isfinite(bound))
                return std::numeric_limits<float>::infinity();
            steepest = std::max(steepest, bound);
        }
        return steepest;
    }

    // count frames of the call from offset on, the chunk's from scratch.next on.
    template <bool kStereo>
    HWY_INLINE static void framesOfChunk(QuavelleDSP& dsp, ChorusState& state, ChorusScratch& s,
                                         int count, int offset, const Buffers& io) {
        // Built whole: declared first and assigned, the record would be cleared with a
        // string store, which costs a short call more than its mixing.
        const Runs runs = holds(dsp) ? heldRuns(dsp, s) : glidingRuns(dsp, s, count, offset);
        const int stretch = s.stretch;
        if (stretch < kMinStretch) {
            perSample<kStereo>(dsp, state, s, count, runs, io);
            return;
        }
        if (count <= stretch) {
            stretchFrames<kStereo>(s, s.next, count, runs, io);
            return;
        }
        // Stretches of even length in whole knots, so no stretch is a short remainder.
        const int stretches = (count + stretch - 1) / stretch;
        int even = roundUpToKnot((count + stretches - 1) / stretches);
        if (even > stretch)
            even = stretch / kKnot * kKnot;
        for (int k = 0; k < count;) {
            const int length = std::min(even, count - k);
            stretchFrames<kStereo>(s, s.next + k, length, runs.from(k), io.from(k));
            k += length;
        }
    }

    // The frames of the stretches a chunk's delays allow (for the smallest, less the margin).
    static int stretchOf(float smallestDelay) {
        return static_cast<int>(
            std::min(std::floor(smallestDelay) - static_cast<float>(kStretchMargin),
                     static_cast<float>(kChunk)));
    }

    // Whether nothing glides or fades, so that every frame takes the same mixing.
    static bool holds(const QuavelleDSP& dsp) {
        return !dsp.glides.moving && !dsp.fade.level.moving() && !dsp.fade.resume.moving();
    }

    static Runs heldRuns(const QuavelleDSP& dsp, ChorusScratch& s) {
        const ChorusGlides& g = dsp.glides;
        return Runs{{nullptr, g.mix.to},
                    {nullptr, heldLoudness(s, g.mix.to)},
                    {nullptr, g.spread.to},
                    {nullptr, g.feedback.to},
                    {nullptr, 1.0f},
                    {nullptr, 1.0f},
                    false,
                    false};
    }

    // What glides over these frames, a value a frame; what holds, one value.
    HWY_NOINLINE static Runs glidingRuns(const QuavelleDSP& dsp, ChorusScratch& s, int count,
                                         int offset) {
        const ChorusGlides& g = dsp.glides;
        const auto run = [&](const Glide& glide, ChorusScratch::Mixing array) {
            if (!glide.moving())
                return ParamRun{nullptr, glide.to};
            Block::glideRun(glide, glide.elapsed + offset + 1, s.mixing(array), count);
            return ParamRun{s.mixing(array), 0.0f};
        };
        const ParamRun mix = run(g.mix, ChorusScratch::kMix);
        ParamRun loudness{nullptr, heldLoudness(s, g.mix.to)};
        if (mix.values != nullptr) {
            // The frames from the glide's end take the held factor, as a later call would.
            float* const values = s.mixing(ChorusScratch::kLoudness);
            const int moving = std::clamp(g.mix.length - (g.mix.elapsed + offset + 1), 0, count);
            Precision::loudness(mix.values, values, moving);
            Block::holdFrom(values, moving, loudness.value, count);
            loudness = {values, 0.0f};
        }
        return Runs{mix,
                    loudness,
                    run(g.spread, ChorusScratch::kSpread),
                    run(g.feedback, ChorusScratch::kFeedback),
                    run(dsp.fade.resume, ChorusScratch::kResume),
                    run(dsp.fade.level, ChorusScratch::kLevel),
                    dsp.fade.level.moving(),
                    true};
    }

    // sin(pi mix) x kLoudnessBump, from cache where mix is the one it was made for.
    static float heldLoudness(ChorusScratch& s, float mix) {
        ChorusScratch::Loudness& cache = s.loudness;
        if (!cache.valid ||
            std::bit_cast<std::uint32_t>(cache.mix) != std::bit_cast<std::uint32_t>(mix)) {
            cache.mix = mix;
            cache.loudness = std::sin(mix * kPiSingle) * kLoudnessBump;
            cache.valid = true;
        }
        return cache.loudness;
    }

    // One stretch: its frames in vectors, the last one part-filled where enough frames are
    // left for it, and the frames left after them one at a time.
    template <bool kStereo>
    HWY_INLINE static void stretchFrames(ChorusScratch& s, int first, int length, const Runs& runs,
                                         const Buffers& io) {
        const int step = static_cast<int>(hn::Lanes(DF()));
        int vectors = length / step * step;
        if (length - vectors >= kPartVector)
            vectors = length;
        // All in vectors (every long call's stretches): done, without passing the single frames.
        if (vectors == length) {
            vectorFrames<kStereo>(s, first, vectors, runs, io);
            return;
        }
        if (vectors > 0)
            vectorFrames<kStereo>(s, first, vectors, runs, io);
        static_assert(kPartVector == 3, "two frames at most after the vectors");
        // One frame is the usual case (a one-frame call): said so, the compiler lays that out
        // straight through and keeps the frame's work inline.
        for (int n = vectors; n < length; ++n) {
            SingleFrame<Precision>::template run<kStereo>(s, first + n, runs.at(n), io.inL + n,
                                                          io.inR + n, io.outL + n, io.outR + n);
            if (HWY_LIKELY(n + 1 == length))
                break;
        }
    }

    // Frames side by side: the taps, then the filters with each vector's delay input and mix
    // worked out behind them, then the delay inputs into the lines. Every pass but the filters
    // works in whole vectors, the last reaching past the frames into the scratch's room; only
    // the caller's buffers and the lines are written exactly frame for frame.
    template <bool kStereo>
    HWY_NOINLINE static void vectorFrames(ChorusScratch& s, int first, int length, const Runs& runs,
                                          const Buffers& io) {
        Lines& lines = s.lines;
        const float* const inL = io.inL;
        const float* const inR = io.inR;
        float* const outL = io.outL;
        float* const outR = io.outR;
        static_assert(hn::MaxLanes(DF()) % Filters::kFrames == 0);
        Block::guardInput(inL, s.inputL(), length);
        if constexpr (kStereo)
            Block::guardInput(inR, s.inputR(), length);

        WetSignal::run(WetSignal::taps(lines, s, first, length, s.available - first), runs.spread,
                       s.wetL(), s.wetR(), length);

        float* const feedbackL = s.feedbackL();
        float* const feedbackR = s.feedbackR();
        feedbackL[0] = s.feedback[0];
        feedbackR[0] = s.feedback[1];
        const float* in[kNumFilters];
        float* out[kNumFilters];
        for (int i = 0; i < kNumFilters; ++i) {
            in[i] = signal(s, kFilterRows[i].input, kStereo);
            out[i] = signal(s, kFilterRows[i].output, kStereo);
        }
        float* const dryL = s.dryL();
        float* const dryR = kStereo ? s.dryR() : dryL;
        const typename Block::Mix mix{{dryL, dryR},
                                      {feedbackL, feedbackR},
                                      {s.wetL(), s.wetR()},
                                      {inL, inR},
                                      {outL, outR},
                                      s.delayInput(),
                                      runs.feedback,
                                      runs.resume,
                                      runs.mix,
                                      runs.loudness,
                                      runs.level,
                                      Block::resumes(runs.resume),
                                      runs.fading,
                                      length};
        Filters filters = Filters::from(s.filters);
        int mixed = 0;
        filters.template run<kStereo>(in, out, length, MixBehind<kStereo>{mix, mixed});
        filters.keep(s.filters);
        s.feedback[0] = feedbackL[length];
        s.feedback[1] = feedbackR[length];
        for (int n = mixed; n < length; n += static_cast<int>(hn::Lanes(DF())))
            Block::template mixVector<kStereo>(mix, n);
        writeInputs(lines, s.delayInput(), length);
    }

    // The vectors the filter pass has left behind, mixed as it goes on, so that their work
    // overlaps the filters' recursion; mixed: the frames done.
    template <bool kStereo> struct MixBehind {
        const typename Block::Mix& mix;
        int& mixed;

        HWY_INLINE void operator()(int n) const {
            Block::template mixVector<kStereo>(mix, n);
            mixed = n + static_cast<int>(hn::Lanes(DF()));
        }
    };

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
    static void writeInputs(Lines& lines, const float* input, int length) {
        const int start = lines.writeIndex[0];
        if (lines.inStep && start + length < lines.length[0]) {
            float* to[kNumVoices];
            for (int v = 0; v < kNumVoices; ++v) {
                to[v] = lines.buffer[v] + start;
                lines.writeIndex[v] = start + length;
            }
            Block::copyRuns(input, to, length);
            return;
        }
        for (int v = 0; v < kNumVoices; ++v) {
            const int at = lines.writeIndex[v];
            const int size = lines.length[v];
            const int head = std::min(length, size - at);
            float* const headRun[1] = {lines.buffer[v] + at};
            float* const tailRun[1] = {lines.buffer[v]};
            Block::copyRuns(input, headRun, head);
            Block::copyRuns(input + head, tailRun, length - head);
            lines.writeIndex[v] = at + length >= size ? at + length - size : at + length;
        }
    }

    // The reference's frames on the chunk's modulation, for delays too short for stretches:
    // on the engine's own filters and lines, handed back for them and held again after.
    template <bool kStereo>
    HWY_NOINLINE static void perSample(QuavelleDSP& dsp, ChorusState& state, ChorusScratch& s,
                                       int count, const Runs& runs, const Buffers& io) {
        dsp.state();
        for (int n = 0; n < count; ++n) {
            const int frame = s.next + n;
            ChorusReference::VoiceTap taps[kNumVoices];
            for (int v = 0; v < kNumVoices; ++v)
                taps[v] = {s.delay(v)[frame], s.gainL(v)[frame], s.gainR(v)[frame]};
            ChorusReference::frame<kStereo>(state, taps, runs.at(n), io.inL[n], io.inR[n],
                                            io.outL[n], io.outR[n]);
        }
        Held::takeLines(state, s); // the lines the call took, at their new write indices
        Held::template holdSignal<kStereo>(state, s);
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
