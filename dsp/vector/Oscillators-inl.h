// The modulation: the eight oscillators step frame by frame, their sines become every voice's
// delay and pan gains for a chunk. Compiled once per target (dsp/VectorRenderers.cpp). What a
// renderer's precision decides (how sines, products and pan gains are evaluated) comes from its
// policy (Precision-inl.h).
#if defined(QUAVELLE_DSP_OSCILLATORS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_OSCILLATORS_INL_H_
#undef QUAVELLE_DSP_OSCILLATORS_INL_H_
#else
#define QUAVELLE_DSP_OSCILLATORS_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusOscillators.h"
#include "dsp/ChorusScratch.h"
#include "dsp/Glide.h"
#include "dsp/VoiceShape.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

// The glide's value for frames whose count since the glide began starts at first, one a lane:
// Glide::at() in lanes, with the same operations.
template <class D> HWY_INLINE hn::Vec<D> glideValues(D d, const Glide& g, int first) {
    if (!g.moving())
        return hn::Set(d, g.to);
    const hn::RebindToSigned<D> di;
    const auto e = iotaFrom(di, first);
    const auto t = hn::Mul(hn::ConvertTo(d, e), hn::Set(d, g.perFrame));
    const auto v = hn::Add(hn::Set(d, g.from), hn::Mul(hn::Set(d, g.delta), t));
    return hn::IfThenElse(hn::RebindMask(d, hn::Lt(e, hn::Set(di, g.length))), v, hn::Set(d, g.to));
}

// Each lane widened to double, times factor, rounded back to single: the engine's double
// products of a single-precision quantity.
template <class D> HWY_INLINE hn::Vec<D> doubleProduct(D d, hn::Vec<D> value, double factor) {
    if constexpr (hn::MaxLanes(d) == 1) {
        const hn::Rebind<double, D> dw;
        return hn::DemoteTo(d, hn::Mul(hn::PromoteTo(dw, value), hn::Set(dw, factor)));
    } else {
        const hn::Half<D> dh;
        const hn::Rebind<double, decltype(dh)> dw;
        const auto f = hn::Set(dw, factor);
        const auto lo = hn::Mul(hn::PromoteTo(dw, hn::LowerHalf(dh, value)), f);
        const auto hi = hn::Mul(hn::PromoteTo(dw, hn::UpperHalf(dh, value)), f);
        return hn::Combine(d, hn::DemoteTo(dh, hi), hn::DemoteTo(dh, lo));
    }
}

// A voice's samples per millisecond as the delays' products take it: worked out once a chunk,
// the float nearest to it, what remains of it, and whether the float is it exactly.
struct DelayFactor {
    double samplesPerMs = 0.0;
    float high = 0.0f;
    float low = 0.0f;
    bool single = false;

    static DelayFactor of(double samplesPerMs) {
        const float high = static_cast<float>(samplesPerMs);
        return {samplesPerMs, high, static_cast<float>(samplesPerMs - high),
                static_cast<double>(high) == samplesPerMs};
    }
};

// The oscillators' phase sums frame by frame into the rows, unit sines still to be taken: the
// sweeps' into the sweep rows, the drifts' into the drift rows, both frame-major.
struct PhaseSteps {
    // The eight oscillators in kOscillatorParts vectors.
    struct Lanes {
        // Declared here so that it is compiled for the target.
        HWY_ATTR Lanes() {}
        VO phase[kOscillatorParts];
        VO increment[kOscillatorParts];
        VO offset[kOscillatorParts];
    };

    static Lanes load(const ChorusOscillators& osc) {
        const DO d;
        Lanes o;
        for (int i = 0; i < kOscillatorParts; ++i) {
            o.phase[i] = hn::LoadU(d, osc.phase + kOscillatorLanes * i);
            o.increment[i] = hn::LoadU(d, osc.increment + kOscillatorLanes * i);
            o.offset[i] = hn::LoadU(d, osc.offset + kOscillatorLanes * i);
        }
        return o;
    }

    // The phases after the last frame, into the oscillators and the row after the last.
    static void store(const Lanes& o, ChorusOscillators& osc, float* phaseRows, int count) {
        for (int i = 0; i < kOscillatorParts; ++i) {
            hn::StoreU(o.phase[i], DO(), osc.phase + kOscillatorLanes * i);
            hn::StoreU(o.phase[i], DO(),
                       phaseRows + kNumOscillators * count + kOscillatorLanes * i);
        }
    }

    // One frame of one part: returns the phase sums and steps the phases with one wrap;
    // stays: the lanes whose phase did not wrap.
    HWY_INLINE static VO step(VO& p, VO increment, VO offset, hn::Mask<DO>& stays) {
        const DO d;
        const VO sums = hn::Add(offset, p);
        const VO one = hn::Set(d, 1.0f);
        const VO next = hn::Add(p, increment);
        stays = hn::Lt(next, one);
        p = hn::IfThenElse(stays, next, hn::Sub(next, one));
        return sums;
    }

    // One frame: stores the phases before it into row and steps them.
    HWY_INLINE static void frame(Lanes& o, float* row, VO (&sums)[kOscillatorParts],
                                 hn::Mask<DO> (&stays)[kOscillatorParts]) {
        for (int i = 0; i < kOscillatorParts; ++i) {
            hn::StoreU(o.phase[i], DO(), row + kOscillatorLanes * i);
            sums[i] = step(o.phase[i], o.increment[i], o.offset[i], stays[i]);
        }
    }

    // The sweeps' and the drifts' lanes of the eight oscillators' parts. Templates so that only
    // the branch for this target's width is compiled.
    template <class D = DO>
    HWY_INLINE static V4 sweeps(const hn::Vec<D> (&parts)[kOscillatorParts]) {
        if constexpr (kOscillatorParts == 2)
            return parts[0];
        else
            return hn::LowerHalf(parts[0]);
    }
    template <class D = DO>
    HWY_INLINE static V4 drifts(const hn::Vec<D> (&parts)[kOscillatorParts]) {
        if constexpr (kOscillatorParts == 2)
            return parts[1];
        else
            return hn::UpperHalf(hn::Half<D>(), parts[0]);
    }

    static void run(ChorusOscillators& osc, ChorusScratch& s, int count) {
        const D4 d;
        Lanes o = load(osc);
        for (int n = 0; n < count; ++n) {
            VO sums[kOscillatorParts];
            hn::Mask<DO> stays[kOscillatorParts];
            frame(o, s.phaseRows() + kNumOscillators * n, sums, stays);
            hn::StoreU(sweeps(sums), d, s.sweepRows() + kNumVoices * n);
            hn::StoreU(drifts(sums), d, s.driftRows() + kNumVoices * n);
        }
        store(o, osc, s.phaseRows(), count);
    }
};

// The rotation recurrences that stand in for the fast renderers' oscillator sines: the sweeps
// stepped frame by frame, the drifts knot by knot (ChorusScratch::kKnot apart, counted from the
// anchor so that block splitting does not move them), both anchored at real sines every
// SineRecurrence::kSpan frames. Their state lives in the scratch between chunks.
struct SteppedSines {
    static constexpr int kKnot = ChorusScratch::kKnot;
    static_assert(SineRecurrence::kSpan % kKnot == 0 && kKnot % 2 == 0);
    using Lanes4 = DoubleLanes<kNumVoices>;
    static constexpr bool kPairTurns = Lanes4::kParts == 1;

    // The recurrence assumes phases that stay in 0..1 and sums that move by well under a cycle
    // a frame. Drifts below 2^-16 a frame (every in-range setting from 44.1 kHz up) turn slowly
    // enough for straight lines between knots. Anything else takes the sine routines.
    static bool steppable(const ChorusOscillators& osc) {
        for (int k = 0; k < kNumOscillators; ++k) {
            const float limit = k < kNumVoices ? 0x1p-6f : 0x1p-16f;
            if (!(osc.phase[k] >= 0.0f && osc.phase[k] < 1.0f && osc.increment[k] >= 0.0f &&
                  osc.increment[k] < limit && osc.offset[k] >= 0.0f && osc.offset[k] <= 1.0f))
                return false;
        }
        return true;
    }

    // A rotation by a number of the lanes' steps: the cosine and the sine, scaled as the state
    // takes them, and the ideal sum's move.
    struct Turn {
        Lanes4 increment;
        Lanes4 cosine;
        Lanes4 sineToHalf; // sin / 2 pi
        Lanes4 sineToPi;   // sin x 2 pi

        static Turn of(const Lanes4& increment, const Lanes4& cosine, const Lanes4& sine) {
            return Turn{increment, cosine, sine * Lanes4::splat(1.0 / kTwoPi),
                        sine * Lanes4::splat(kTwoPi)};
        }
    };

    // Four lanes' moving state, scaled as the unit sine and its slope use it.
    struct Phasor {
        Lanes4 halfSine;
        Lanes4 piCosine;
        Lanes4 idealSum;
    };

    // The state and its turns by one step and by two.
    struct Rotation {
        Phasor at;
        Turn one;
        Turn two;
    };

    HWY_INLINE static Lanes4 widen(V4 v) {
        const V4 groups[1] = {v};
        return Lanes4::widen(groups);
    }

    HWY_INLINE static V4 narrow(const Lanes4& l) {
        V4 groups[1];
        l.narrow(groups);
        return groups[0];
    }

    // The two steps' turn from the one step's by the double-angle formulas, the same on every
    // chunk.
    static Rotation loadRotation(const SineRecurrence& r, int lane, int step) {
        const Lanes4 sine = Lanes4::load(r.stepSine + lane);
        const Lanes4 cosine = Lanes4::load(r.stepCosine + lane);
        const Lanes4 increment =
            widen(hn::LoadU(D4(), r.increment + lane)) * Lanes4::splat(static_cast<double>(step));
        return Rotation{{Lanes4::load(r.halfSine + lane), Lanes4::load(r.piCosine + lane),
                         Lanes4::load(r.idealSum + lane)},
                        Turn::of(increment, cosine, sine),
                        Turn::of(increment * Lanes4::splat(2.0), cosine * cosine - sine * sine,
                                 (sine * cosine) * Lanes4::splat(2.0))};
    }

    static void storeRotation(const Rotation& t, SineRecurrence& r, int lane) {
        t.at.halfSine.store(r.halfSine + lane);
        t.at.piCosine.store(r.piCosine + lane);
        t.at.idealSum.store(r.idealSum + lane);
    }

    HWY_INLINE static Phasor turned(const Phasor& from, const Turn& by) {
        const Lanes4 hS = from.halfSine;
        const Lanes4 pC = from.piCosine;
        return Phasor{mulAdd(hS, by.cosine, pC * by.sineToHalf),
                      negMulAdd(hS, by.sineToPi, pC * by.cosine), from.idealSum + by.increment};
    }
    HWY_INLINE static void rotate(Rotation& t) { t.at = turned(t.at, t.one); }

    // A pair's first (first) or second frame's wraps into the states that come after it: the
    // pair's second frame's, the next pair's and the drifts'.
    HWY_INLINE static void followWrap(Phasor& second, Rotation& sweeps, Rotation& drifts,
                                      const hn::Mask<DO> (&stays)[kOscillatorParts], bool first) {
        VO cycles[kOscillatorParts];
        for (int i = 0; i < kOscillatorParts; ++i)
            cycles[i] = hn::IfThenZeroElse(stays[i], hn::Set(DO(), 1.0f));
        if (first)
            followWraps(second, PhaseSteps::sweeps(cycles));
        // The next pair's first turned from the second frame took its wrap along.
        if (kPairTurns || !first)
            followWraps(sweeps.at, PhaseSteps::sweeps(cycles));
        followWraps(drifts.at, PhaseSteps::drifts(cycles));
    }

    // Where a phase wraps, its sum drops by a whole cycle; so does the ideal sum.
    HWY_INLINE static void followWraps(Phasor& t, V4 cycles) {
        t.idealSum = t.idealSum - widen(cycles);
    }

    // 0.5 + 0.5 sin(a + d), d = 2 pi delta, to second order in d:
    // 0.5 + 0.5 sin a + delta (pi cos a - 2 pi^2 delta x 0.5 sin a). The drifts only turn pan
    // angles and are taken at knots, where delta is only the phases' rounding drift and the
    // second-order term a hundredth of an angle's float ulp; the first order does for them.
    template <bool kSecondOrder> HWY_INLINE static V4 unitSines(const Phasor& t, V4 sums) {
        const Lanes4 delta = widen(sums) - t.idealSum;
        Lanes4 slope = t.piCosine;
        if constexpr (kSecondOrder)
            slope = negMulAdd(delta * Lanes4::splat(2.0 * kPi * kPi), t.halfSine, slope);
        return narrow(mulAdd(delta, slope, t.halfSine) + Lanes4::splat(0.5));
    }

    template <class F> static Lanes4 map(F f, const Lanes4& a) { return each(f, a); }

    static void setSteps(SineRecurrence& r, const float* increment) {
        using D = Lanes4::D;
        for (int lane = 0; lane < kNumOscillators; lane += kNumVoices) {
            const int step = lane == 0 ? 1 : kKnot;
            const Lanes4 angle = widen(hn::LoadU(D4(), increment + lane)) *
                                 Lanes4::splat(kTwoPi * static_cast<double>(step));
            map([](Lanes4::V x) { return hn::CallSin(D(), x); }, angle).store(r.stepSine + lane);
            map([](Lanes4::V x) { return hn::CallCos(D(), x); }, angle).store(r.stepCosine + lane);
        }
    }

    // The anchor: real sines of the frame's sums.
    static void anchor(Phasor& t, V4 sums) {
        using D = Lanes4::D;
        const Lanes4 sum = widen(sums);
        const Lanes4 angle = sum * Lanes4::splat(kTwoPi);
        t.idealSum = sum;
        t.halfSine =
            map([](Lanes4::V x) { return hn::CallSin(D(), x); }, angle) * Lanes4::splat(0.5);
        t.piCosine =
            map([](Lanes4::V x) { return hn::CallCos(D(), x); }, angle) * Lanes4::splat(kPi);
    }

    // Keeps the recurrence going where the last chunk left the oscillators as they are now,
    // else anchors it at this chunk's first frame.
    static void restart(SineRecurrence& r, const ChorusOscillators& osc) {
        bool sameSteps = r.valid;
        bool continues = r.valid;
        for (int k = 0; k < kNumOscillators; ++k) {
            sameSteps = sameSteps && r.increment[k] == osc.increment[k];
            continues = continues && r.phase[k] == osc.phase[k] && r.offset[k] == osc.offset[k];
        }
        if (sameSteps && continues)
            return;
        if (!sameSteps)
            setSteps(r, osc.increment);
        std::copy(osc.increment, osc.increment + kNumOscillators, r.increment);
        std::copy(osc.offset, osc.offset + kNumOscillators, r.offset);
        r.valid = true;
        r.frame = SineRecurrence::kSpan; // the first frame anchors
    }

    // The sweep sines of every frame and the drift sines of every knot (and the knot after the
    // last frame) into the rows, from the recurrences stepped with the phases. False, with
    // nothing done, where an oscillator is outside what the recurrence covers.
    HWY_NOINLINE static bool run(ChorusOscillators& osc, ChorusScratch& s, int count) {
        if (!steppable(osc))
            return false;
        SineRecurrence& r = s.recurrence;
        restart(r, osc);
        PhaseSteps::Lanes o = PhaseSteps::load(osc);
        Rotation sweeps = loadRotation(r, sweepLane(0), 1);
        Rotation drifts = loadRotation(r, driftLane(0), kKnot);
        int frame = r.frame;
        // Local copies the loop's stores cannot alias.
        float* const phaseRows = s.phaseRows();
        float* const sweepRows = s.sweepRows();
        float* const driftKnots = s.driftRows();
        // A knot's frames at a time, two frames at a time within it: every chunk starts on a
        // knot and is whole knots long, and anchors, kSpan apart, fall on knots.
        for (int n = 0; n < count; n += kKnot) {
            pair<true>(o, sweeps, drifts, frame, n, phaseRows, sweepRows, driftKnots);
            for (int k = n + 2; k < n + kKnot; k += 2)
                pair<false>(o, sweeps, drifts, frame, k, phaseRows, sweepRows, driftKnots);
        }
        endKnot(drifts, o, frame, driftKnots + kNumVoices * (count / kKnot));
        storeRotation(sweeps, r, sweepLane(0));
        storeRotation(drifts, r, driftLane(0));
        r.frame = frame;
        PhaseSteps::store(o, osc, phaseRows, count);
        std::copy(osc.phase, osc.phase + kNumOscillators, r.phase);
        return true;
    }

    // Frames n and n + 1, the first a knot's where kKnotFrame.
    template <bool kKnotFrame>
    HWY_INLINE static void pair(PhaseSteps::Lanes& o, Rotation& sweeps, Rotation& drifts,
                                int& frame, int n, float* phaseRows, float* sweepRows,
                                float* driftKnots) {
        const D4 d;
        VO sums[2][kOscillatorParts];
        hn::Mask<DO> stays[2][kOscillatorParts];
        PhaseSteps::frame(o, phaseRows + kNumOscillators * n, sums[0], stays[0]);
        PhaseSteps::frame(o, phaseRows + kNumOscillators * (n + 1), sums[1], stays[1]);
        const V4 sweepSums[2] = {PhaseSteps::sweeps(sums[0]), PhaseSteps::sweeps(sums[1])};
        if constexpr (kKnotFrame) {
            const V4 driftSums = PhaseSteps::drifts(sums[0]);
            if (HWY_UNLIKELY(frame == SineRecurrence::kSpan)) {
                anchor(sweeps.at, sweepSums[0]);
                anchor(drifts.at, driftSums);
                frame = 0;
            }
            hn::StoreU(unitSines<false>(drifts.at, driftSums), d,
                       driftKnots + kNumVoices * (n / kKnot));
            rotate(drifts);
        }
        // Phases wrap once a cycle; the pair checks once whether any did.
        bool wraps = false;
        for (int i = 0; i < kOscillatorParts; ++i)
            wraps = wraps || !hn::AllTrue(DO(), hn::And(stays[0][i], stays[1][i]));
        // The second frame turned from the first. Where the target holds four doubles in a
        // vector, the next pair's first comes from the first by two steps: the recursion then
        // advances a pair a turn, the second frame's turn off it. On narrower vectors the two
        // steps' constants would not stay in registers, and the frames turn one by one.
        const Phasor first = sweeps.at;
        hn::StoreU(unitSines<true>(first, sweepSums[0]), d, sweepRows + kNumVoices * n);
        Phasor second = turned(first, sweeps.one);
        if constexpr (kPairTurns)
            sweeps.at = turned(first, sweeps.two);
        if (HWY_UNLIKELY(wraps))
            followWrap(second, sweeps, drifts, stays[0], true);
        hn::StoreU(unitSines<true>(second, sweepSums[1]), d, sweepRows + kNumVoices * (n + 1));
        if constexpr (!kPairTurns)
            sweeps.at = turned(second, sweeps.one);
        if (HWY_UNLIKELY(wraps))
            followWrap(second, sweeps, drifts, stays[1], false);
        frame += 2;
    }

    // The knot after a chunk's last frame, as the next chunk would compute it as its first.
    static void endKnot(const Rotation& drifts, const PhaseSteps::Lanes& o, int frame,
                        float* knot) {
        VO parts[kOscillatorParts];
        for (int i = 0; i < kOscillatorParts; ++i)
            parts[i] = hn::Add(o.offset[i], o.phase[i]);
        const V4 sums = PhaseSteps::drifts(parts);
        Phasor t = drifts.at;
        if (frame == SineRecurrence::kSpan)
            anchor(t, sums);
        hn::StoreU(unitSines<false>(t, sums), D4(), knot);
    }
};

// Every voice's delays and pan gains for a chunk from the rows of unit sweep and drift values,
// frames side by side; Precision says how products, angles and gains are evaluated.
template <class Precision> struct VoiceModulation {
    static constexpr int kKnot = ChorusScratch::kKnot;

    // count frames (whole knots), the first of them the call's frame offset, for which the
    // voices' depth and random glides are where the call began; knotted: the drift rows hold
    // a value a knot rather than a frame. Returns the smallest delay.
    static float run(const VoiceShape (&shapes)[kNumVoices],
                     const std::array<Glide, kNumVoices>& depth,
                     const std::array<Glide, kNumVoices>& random, int offset, bool knotted,
                     ChorusScratch& s, int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        static_assert(kNumVoices == 4, "a voice a record here");
        const VoiceLanes lanes[kNumVoices] = {
            voiceLanes(shapes[0], depth[0]), voiceLanes(shapes[1], depth[1]),
            voiceLanes(shapes[2], depth[2]), voiceLanes(shapes[3], depth[3])};
        const float* const sweepRows = s.sweepRows();
        const float* const driftRows = s.driftRows();
        // Taken out of the scratch once: the vector stores may alias its storage's pointer for
        // all the compiler knows, which would reload it for every voice.
        float* const delayArrays[kNumVoices] = {s.delay(0), s.delay(1), s.delay(2), s.delay(3)};
        VF smallest = hn::Set(df, std::numeric_limits<float>::infinity());
        // Whole vectors: a chunk is whole knots long, a knot at least a vector.
        for (int n = 0; n < count; n += step) {
            VF sweep[kNumVoices];
            hn::LoadInterleaved4(df, sweepRows + kNumVoices * n, sweep[0], sweep[1], sweep[2],
                                 sweep[3]);
            for (int v = 0; v < kNumVoices; ++v) {
                const VF d =
                    lanes[v].depthHeld ? lanes[v].depth : glideAt(df, depth[v], offset + n);
                const VF delay = delays(df, lanes[v], d, sweep[v]);
                smallest = hn::Min(smallest, delay);
                hn::StoreU(delay, df, delayArrays[v] + n);
            }
            if (knotted)
                continue;
            VF drift[kNumVoices];
            hn::LoadInterleaved4(df, driftRows + kNumVoices * n, drift[0], drift[1], drift[2],
                                 drift[3]);
            for (int v = 0; v < kNumVoices; ++v)
                panGains(df, drift[v], glideAt(df, random[v], offset + n), s.gainL(v) + n,
                         s.gainR(v) + n);
        }
        if (knotted)
            knottedGains(random, offset, driftRows, s, count);
        return hn::GetLane(hn::MinOfLanes(df, smallest));
    }

    // A voice's constants for the delays, worked out once a chunk rather than once a vector.
    struct VoiceLanes {
        VF base;
        VF maxDelay;
        VF depth; // where the depth holds
        DelayFactor factor;
        bool depthHeld;
    };

    static VoiceLanes voiceLanes(const VoiceShape& shape, const Glide& depth) {
        const DF df;
        return VoiceLanes{hn::Set(df, shape.baseDelayMs), hn::Set(df, shape.maxDelay),
                          hn::Set(df, depth.to), DelayFactor::of(shape.samplesPerMs),
                          !depth.moving()};
    }

    HWY_INLINE static VF delays(DF d, const VoiceLanes& voice, VF depth, VF sweep) {
        const auto ms =
            hn::Add(voice.base, hn::Mul(depth, hn::Sub(hn::Mul(sweep, hn::Set(d, kSweepSpanMs)),
                                                       hn::Set(d, kSweepHalfSpanMs))));
        // A NaN cannot arise: every factor is finite.
        const auto samples = Precision::delayProduct(d, ms, voice.factor);
        return hn::Min(voice.maxDelay, hn::Max(samples, hn::Set(d, 1.0f)));
    }

    template <class D>
    HWY_INLINE static void panGains(D d, hn::Vec<D> drift, hn::Vec<D> random, float* gainL,
                                    float* gainR) {
        hn::Vec<D> sine;
        hn::Vec<D> cosine;
        Precision::panGains(d, drift, random, sine, cosine);
        hn::StoreU(cosine, d, gainL);
        hn::StoreU(sine, d, gainR);
    }

    // The glide's value for the call's frames from frame on, one a lane.
    template <class D> HWY_INLINE static hn::Vec<D> glideAt(D d, const Glide& g, int frame) {
        return glideValues(d, g, g.elapsed + 1 + frame);
    }

    // The voices' gains from drift values a knot apart (the knot after the last included),
    // frame-major as the drift rows hold them. Where a voice's random glide has ended, its
    // angles only turn with the slow drift, within a quarter turn: gains at the knots, straight
    // lines between. Before that the glide bends the gains between knots, while the drift, a
    // slow sine, stays straight there to well below the bound: the drift from the knots, the
    // gains each frame. Which knots are which depends on the glide alone, not on where a chunk
    // begins.
    static void knottedGains(const std::array<Glide, kNumVoices>& random, int offset,
                             const float* driftKnots, ChorusScratch& s, int count) {
        const int segments = count / kKnot;
        // Every voice's knots at once, in the rows' order, with each voice's held random.
        const DF df;
        HWY_ALIGN float randoms[hn::MaxLanes(DF())];
        for (std::size_t i = 0; i < hn::Lanes(df); ++i)
            randoms[i] = random[i % kNumVoices].to;
        HWY_ALIGN float knotL[kNumVoices * ChorusScratch::kKnots];
        HWY_ALIGN float knotR[kNumVoices * ChorusScratch::kKnots];
        forVectors(kNumVoices * (segments + 1), [&](DF d, int n) {
            panGains(d, hn::LoadU(d, driftKnots + n), hn::Load(d, randoms), knotL + n, knotR + n);
        });
        for (int v = 0; v < kNumVoices; ++v) {
            const Glide& glide = random[v];
            const auto knot = [v](const float* row, int j) { return row[kNumVoices * j + v]; };
            // Knot j's frame has glide frame elapsed + offset + 1 + kKnot j.
            const int gliding = glide.length - (glide.elapsed + offset + 1);
            const int bent = std::clamp((gliding + kKnot - 1) / kKnot, 0, segments);
            float* const gainL = s.gainL(v);
            float* const gainR = s.gainR(v);
            HWY_ALIGN float drift[ChorusScratch::kChunk];
            for (int j = 0; j < bent; ++j)
                interpolateSegment(knot(driftKnots, j), knot(driftKnots, j + 1), drift + kKnot * j);
            forVectors(kKnot * bent, [&](DF d, int n) {
                panGains(d, hn::Load(d, drift + n), glideAt(d, glide, offset + n), gainL + n,
                         gainR + n);
            });
            for (int j = bent; j < segments; ++j) {
                interpolateSegment(knot(knotL, j), knot(knotL, j + 1), gainL + kKnot * j);
                interpolateSegment(knot(knotR, j), knot(knotR, j + 1), gainR + kKnot * j);
            }
        }
    }

    // A knot's frames on the straight line from start towards end.
    static void interpolateSegment(float start, float end, float* out) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        const VF perFrame = hn::Set(df, 1.0f / static_cast<float>(kKnot));
        const VF from = hn::Set(df, start);
        const VF rise = hn::Set(df, end - start);
        for (int k = 0; k < kKnot; k += step) {
            const VF t = hn::Mul(iotaFrom(df, k), perFrame);
            hn::StoreU(hn::MulAdd(t, rise, from), df, out + k);
        }
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
