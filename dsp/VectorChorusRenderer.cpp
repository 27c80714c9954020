// The block renderer's passes written once over portable vectors and compiled for every
// instruction set the build targets (x86: SSE4, AVX2, AVX-512; Arm: NEON; and a scalar
// emulation of 128-bit vectors everywhere); each processor gets the ones it runs.
#include "dsp/ChorusBlock.h"
#include "dsp/ChorusPasses.h"
#include "dsp/ChorusRenderer.h"

// This file is compiled once per target: foreach_target includes it again for each, and
// highway and its math after it, in this order.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/VectorChorusRenderer.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Frames side by side.
using DF = hn::ScalableTag<float>;
using VF = hn::Vec<DF>;
using DI = hn::RebindToSigned<DF>;
using DHalf = hn::Half<DF>;
using DWide = hn::Rebind<double, DHalf>; // half a frame vector's lanes, widened
// Four voices' oscillators or four filters side by side, one lane each; in double they take
// one vector or two.
using D4 = hn::CappedTag<float, 4>;
using V4 = hn::Vec<D4>;
using DD = hn::CappedTag<double, 4>;
using VD = hn::Vec<DD>;
constexpr std::size_t kDoubleLanes = hn::MaxLanes(DD());
constexpr int kParts = static_cast<int>(4 / kDoubleLanes);
static_assert(hn::MaxLanes(D4()) == 4, "four float lanes in every vector target");
// The eight oscillators' phases in one vector where the target has eight float lanes, else in
// two: the sweeps, then the drifts.
using DO = hn::CappedTag<float, kNumOscillators>;
using VO = hn::Vec<DO>;
constexpr std::size_t kOscillatorLanes = hn::MaxLanes(DO());
constexpr int kOscillatorParts = static_cast<int>(kNumOscillators / kOscillatorLanes);
static_assert(static_cast<int>(hn::MaxLanes(DF())) <= ChorusScratch::kGroup);

struct Quad {
    // Declared here so that it is compiled for the target.
    HWY_ATTR Quad() {}
    VD part[kParts];
};

// Templates so that only the branch for this target's width is compiled.
template <class D = DD> HWY_INLINE Quad widen(V4 v) {
    Quad q;
    if constexpr (kParts == 1) {
        q.part[0] = hn::PromoteTo(D(), v);
    } else {
        const hn::Half<D4> dh;
        q.part[0] = hn::PromoteTo(D(), hn::LowerHalf(dh, v));
        q.part[1] = hn::PromoteTo(D(), hn::UpperHalf(dh, v));
    }
    return q;
}

template <class D = D4> HWY_INLINE V4 narrow(const Quad& q) {
    if constexpr (kParts == 1) {
        return hn::DemoteTo(D(), q.part[0]);
    } else {
        const hn::Half<D> dh;
        return hn::Combine(D(), hn::DemoteTo(dh, q.part[1]), hn::DemoteTo(dh, q.part[0]));
    }
}

HWY_INLINE Quad loadQuad(const double* p) {
    Quad q;
    for (int i = 0; i < kParts; ++i)
        q.part[i] = hn::LoadU(DD(), p + i * kDoubleLanes);
    return q;
}

HWY_INLINE void storeQuad(const Quad& q, double* p) {
    for (int i = 0; i < kParts; ++i)
        hn::StoreU(q.part[i], DD(), p + i * kDoubleLanes);
}

HWY_INLINE Quad splat(double x) {
    Quad q;
    for (int i = 0; i < kParts; ++i)
        q.part[i] = hn::Set(DD(), x);
    return q;
}

// Lane-wise f on whole quads.
template <class F> HWY_INLINE Quad each(F f, const Quad& a, const Quad& b) {
    Quad q;
    for (int i = 0; i < kParts; ++i)
        q.part[i] = f(a.part[i], b.part[i]);
    return q;
}

HWY_INLINE Quad operator+(const Quad& a, const Quad& b) {
    return each([](VD x, VD y) { return hn::Add(x, y); }, a, b);
}
HWY_INLINE Quad operator-(const Quad& a, const Quad& b) {
    return each([](VD x, VD y) { return hn::Sub(x, y); }, a, b);
}
HWY_INLINE Quad operator*(const Quad& a, const Quad& b) {
    return each([](VD x, VD y) { return hn::Mul(x, y); }, a, b);
}
// a b + c, fused where the processor has it.
HWY_INLINE Quad mulAdd(const Quad& a, const Quad& b, const Quad& c) {
    Quad q;
    for (int i = 0; i < kParts; ++i)
        q.part[i] = hn::MulAdd(a.part[i], b.part[i], c.part[i]);
    return q;
}
HWY_INLINE Quad negMulAdd(const Quad& a, const Quad& b, const Quad& c) {
    Quad q;
    for (int i = 0; i < kParts; ++i)
        q.part[i] = hn::NegMulAdd(a.part[i], b.part[i], c.part[i]);
    return q;
}

template <class F> HWY_INLINE Quad map(F f, const Quad& a) {
    Quad q;
    for (int i = 0; i < kParts; ++i)
        q.part[i] = f(a.part[i]);
    return q;
}

// Each lane widened to double, times factor, rounded back to single: the engine's double
// products of a single-precision quantity.
HWY_INLINE VF doubleProduct(VF value, double factor) {
    const DWide dw;
    const DHalf dh;
    const auto f = hn::Set(dw, factor);
    const auto lo = hn::Mul(hn::PromoteTo(dw, hn::LowerHalf(dh, value)), f);
    const auto hi = hn::Mul(hn::PromoteTo(dw, hn::UpperHalf(dh, value)), f);
    return hn::Combine(DF(), hn::DemoteTo(dh, hi), hn::DemoteTo(dh, lo));
}

// The same product from single-precision pieces: the factor split into two floats, high and
// low, the product with the larger one made exact by a fused multiply-add. It is the double
// product's rounding but for the rare lane where rounding twice differs from rounding once, and
// needs none of the conversions, the slowest operations of the modulation.
HWY_INLINE VF splitProduct(VF value, float high, float low) {
    const DF df;
    const VF product = hn::Mul(value, hn::Set(df, high));
    const VF error = hn::MulSub(value, hn::Set(df, high), product);
    return hn::Add(product, hn::MulAdd(value, hn::Set(df, low), error));
}

template <bool kVectorMath> struct VectorPasses : ChorusPasses {
    static constexpr bool kExact = !kVectorMath;

    // Unit sines of count values in place: 0.5 + 0.5 sin(2 pi x), the sine in double.
    static void unitSines(float* values, int count) {
        if constexpr (kVectorMath) {
            const DWide dw;
            const hn::Rebind<float, DWide> dn;
            const auto twoPi = hn::Set(dw, kTwoPi);
            const auto half = hn::Set(dw, 0.5);
            const int step = static_cast<int>(hn::Lanes(dw));
            for (int n = 0; n < count; n += step) {
                const auto x = hn::Mul(hn::PromoteTo(dw, hn::LoadU(dn, values + n)), twoPi);
                const auto s = hn::CallSin(dw, x);
                hn::StoreU(hn::DemoteTo(dn, hn::Add(hn::Mul(half, s), half)), dn, values + n);
            }
        } else {
            for (int n = 0; n < count; ++n)
                values[n] = unitSine(values[n]);
        }
    }

    // One frame of the oscillators in a vector: returns their phase sums and steps them;
    // stays: the lanes whose phase did not wrap.
    HWY_INLINE static VO stepPhases(VO& p, VO increment, VO offset, hn::Mask<DO>& stays) {
        const DO d;
        const VO sums = hn::Add(offset, p);
        const VO one = hn::Set(d, 1.0f);
        const VO next = hn::Add(p, increment);
        stays = hn::Lt(next, one);
        p = hn::IfThenElse(stays, next, hn::Sub(next, one));
        return sums;
    }

    // The sweeps' and the drifts' lanes of the eight oscillators' parts. Templates so that
    // only the branch for this target's width is compiled.
    template <class D = DO>
    HWY_INLINE static V4 sweepsOf(const hn::Vec<D> (&parts)[kOscillatorParts]) {
        if constexpr (kOscillatorParts == 2)
            return parts[0];
        else
            return hn::LowerHalf(parts[0]);
    }

    template <class D = DO>
    HWY_INLINE static V4 driftsOf(const hn::Vec<D> (&parts)[kOscillatorParts]) {
        if constexpr (kOscillatorParts == 2)
            return parts[1];
        else
            return hn::UpperHalf(hn::Half<D>(), parts[0]);
    }

    // Advances the oscillators by count frames and leaves delays and pan gains per frame; the
    // sweep sines, and the drift sines at the pan knots, from stepped rotations where the
    // oscillators allow, else every sine from the sine routines.
    static float modulation(Oscillators& osc, const VoiceShape (&voices)[kNumVoices],
                            const Modulation& out, int count) {
        bool stepped = false;
        if constexpr (kVectorMath)
            stepped = panWithinQuarterTurns(voices) && steppedSines(osc, out, count);
        if (!stepped) {
            out.recurrence->valid = false;
            phaseSums(osc, out, count);
            unitSines(out.sweepRows, kNumVoices * count);
            unitSines(out.driftRows, kNumVoices * count);
        }
        return voiceModulation(voices, out, count, stepped);
    }

    // Pan angles swept over more than a quarter turn (a random beyond its range) bend too
    // much between knots for straight lines.
    static bool panWithinQuarterTurns(const VoiceShape (&voices)[kNumVoices]) {
        for (const VoiceShape& v : voices)
            if (!(v.random >= 0.0f && v.random <= 1.0f))
                return false;
        return true;
    }

    // The eight oscillators in kOscillatorParts vectors.
    struct OscillatorLanes {
        // Declared here so that it is compiled for the target.
        HWY_ATTR OscillatorLanes() {}
        VO phase[kOscillatorParts];
        VO increment[kOscillatorParts];
        VO offset[kOscillatorParts];
    };

    static OscillatorLanes oscillatorLanes(const Oscillators& osc) {
        const DO d;
        OscillatorLanes o;
        for (int i = 0; i < kOscillatorParts; ++i) {
            o.phase[i] = hn::LoadU(d, osc.phase + kOscillatorLanes * i);
            o.increment[i] = hn::LoadU(d, osc.increment + kOscillatorLanes * i);
            o.offset[i] = hn::LoadU(d, osc.offset + kOscillatorLanes * i);
        }
        return o;
    }

    // One frame: stores the phases before it into row and steps them; sums: the phase sums,
    // stays: whether each phase stayed unwrapped.
    HWY_INLINE static void stepFrame(OscillatorLanes& o, float* row, VO (&sums)[kOscillatorParts],
                                     hn::Mask<DO> (&stays)[kOscillatorParts]) {
        for (int i = 0; i < kOscillatorParts; ++i) {
            hn::StoreU(o.phase[i], DO(), row + kOscillatorLanes * i);
            sums[i] = stepPhases(o.phase[i], o.increment[i], o.offset[i], stays[i]);
        }
    }

    // The wraps as the cycles each lane's sum drops by: 1 or 0.
    HWY_INLINE static void drops(const hn::Mask<DO> (&stays)[kOscillatorParts],
                                 VO (&cycles)[kOscillatorParts]) {
        for (int i = 0; i < kOscillatorParts; ++i)
            cycles[i] = hn::IfThenZeroElse(stays[i], hn::Set(DO(), 1.0f));
    }

    // The oscillators step frame by frame; their phase sums go to the rows.
    static void phaseSums(Oscillators& osc, const Modulation& out, int count) {
        const D4 d;
        OscillatorLanes o = oscillatorLanes(osc);
        for (int n = 0; n < count; ++n) {
            VO sums[kOscillatorParts];
            hn::Mask<DO> stays[kOscillatorParts];
            stepFrame(o, out.phaseRows + kNumOscillators * n, sums, stays);
            hn::StoreU(sweepsOf(sums), d, out.sweepRows + kNumVoices * n);
            hn::StoreU(driftsOf(sums), d, out.driftRows + kNumVoices * n);
        }
        storePhases(o, osc, out, count);
    }

    static void storePhases(const OscillatorLanes& o, Oscillators& osc, const Modulation& out,
                            int count) {
        for (int i = 0; i < kOscillatorParts; ++i) {
            hn::StoreU(o.phase[i], DO(), osc.phase + kOscillatorLanes * i);
            hn::StoreU(o.phase[i], DO(),
                       out.phaseRows + kNumOscillators * count + kOscillatorLanes * i);
        }
    }

    // The recurrence assumes phases that stay in 0..1 and sums that move by well under a cycle
    // a frame. Drifts below 2^-16 a frame (every in-range setting from 44.1 kHz up) turn the
    // pan angles slowly enough for straight lines between knots to stay within about 4e-7 of
    // the gains. Anything else takes the sine routines.
    static bool steppable(float phase, float increment, float offset, float limit) {
        return phase >= 0.0f && phase < 1.0f && increment >= 0.0f && increment < limit &&
               offset >= 0.0f && offset <= 1.0f;
    }

    // With stepped sines the pan gains are worked out at knots kKnot frames apart, counted
    // from the recurrence's anchor so that block splitting does not move them, and
    // interpolated between; the drifts' recurrence steps from knot to knot. A modulation
    // pass starts on a knot, as it covers whole groups from an anchor.
    static constexpr int kKnot = ChorusScratch::kGroup;
    static_assert(SineRecurrence::kSpan % kKnot == 0);

    // The moving state of the recurrence for four lanes, scaled as the unit sine and its slope
    // use it, and its constants for one step.
    struct Rotation {
        Quad halfSine;
        Quad piCosine;
        Quad idealSum;
        Quad increment; // the ideal sum's move a step
        Quad cosine;
        Quad sineToHalf; // sin / 2 pi
        Quad sineToPi;   // sin x 2 pi
    };

    static Rotation loadRotation(const SineRecurrence& r, int lane, int step) {
        const Quad sine = loadQuad(r.stepSine + lane);
        const Quad increment = widen(hn::LoadU(D4(), r.increment + lane));
        return Rotation{loadQuad(r.halfSine + lane),   loadQuad(r.piCosine + lane),
                        loadQuad(r.idealSum + lane),   increment * splat(static_cast<double>(step)),
                        loadQuad(r.stepCosine + lane), sine * splat(1.0 / kTwoPi),
                        sine * splat(kTwoPi)};
    }

    static void storeRotation(const Rotation& t, SineRecurrence& r, int lane) {
        storeQuad(t.halfSine, r.halfSine + lane);
        storeQuad(t.piCosine, r.piCosine + lane);
        storeQuad(t.idealSum, r.idealSum + lane);
    }

    // One step of the rotation.
    HWY_INLINE static void rotate(Rotation& t) {
        const Quad hS = t.halfSine;
        const Quad pC = t.piCosine;
        t.halfSine = mulAdd(hS, t.cosine, pC * t.sineToHalf);
        t.piCosine = negMulAdd(hS, t.sineToPi, pC * t.cosine);
        t.idealSum = t.idealSum + t.increment;
    }

    // Where a phase wraps, its sum drops by a whole cycle; so does the ideal sum.
    HWY_INLINE static void followWraps(Rotation& t, V4 cycles) {
        t.idealSum = t.idealSum - widen(cycles);
    }

    // 0.5 + 0.5 sin(a + d), d = 2 pi delta, to second order in d:
    // 0.5 + 0.5 sin a + delta (pi cos a - 2 pi^2 delta x 0.5 sin a). The drifts only turn pan
    // angles and are taken at knots, where delta is only the phases' rounding drift and the
    // second-order term a hundredth of an angle's float ulp; the first order does for them.
    template <bool kSecondOrder> HWY_INLINE static V4 unitSinesStepped(const Rotation& t, V4 sums) {
        const Quad delta = widen(sums) - t.idealSum;
        Quad slope = t.piCosine;
        if constexpr (kSecondOrder)
            slope = negMulAdd(delta * splat(2.0 * kPi * kPi), t.halfSine, slope);
        return narrow(mulAdd(delta, slope, t.halfSine) + splat(0.5));
    }

    static void setSteps(SineRecurrence& r, const float* increment) {
        for (int lane = 0; lane < kNumOscillators; lane += kNumVoices) {
            const int step = lane == 0 ? 1 : kKnot;
            const Quad angle = widen(hn::LoadU(D4(), increment + lane)) *
                               splat(kTwoPi * static_cast<double>(step));
            storeQuad(map([](VD x) { return hn::CallSin(DD(), x); }, angle), r.stepSine + lane);
            storeQuad(map([](VD x) { return hn::CallCos(DD(), x); }, angle), r.stepCosine + lane);
        }
    }

    // The anchor: real sines of the frame's sums.
    static void anchor(Rotation& t, V4 sums) {
        const Quad sum = widen(sums);
        const Quad angle = sum * splat(kTwoPi);
        t.idealSum = sum;
        t.halfSine = map([](VD x) { return hn::CallSin(DD(), x); }, angle) * splat(0.5);
        t.piCosine = map([](VD x) { return hn::CallCos(DD(), x); }, angle) * splat(kPi);
    }

    // Keeps the recurrence going where the last modulation left the oscillators as they are
    // now, else anchors it at this one's first frame.
    static void restart(SineRecurrence& r, const Oscillators& osc) {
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

    // The sweep and drift sines from rotation recurrences stepped with the phases, instead of
    // eight sines a frame. False where an oscillator is outside what the recurrence covers.
    static bool steppedSines(Oscillators& osc, const Modulation& out, int count) {
        for (int k = 0; k < kNumOscillators; ++k)
            if (!steppable(osc.phase[k], osc.increment[k], osc.offset[k],
                           k < kNumVoices ? 0x1p-6f : 0x1p-16f))
                return false;
        SineRecurrence& r = *out.recurrence;
        restart(r, osc);

        OscillatorLanes o = oscillatorLanes(osc);
        Rotation sweeps = loadRotation(r, 0, 1);
        Rotation drifts = loadRotation(r, kNumVoices, kKnot);
        int frame = r.frame;
        // Local copies the loop's stores cannot alias.
        float* const phaseRows = out.phaseRows;
        float* const sweepRows = out.sweepRows;
        float* const driftKnots = out.driftRows;
        // A knot's group at a time, two frames at a time within it: every pass starts on a
        // knot and covers whole groups, and anchors, kSpan apart, fall on knots.
        static_assert(kKnot % 2 == 0 && ChorusScratch::kGroup % kKnot == 0);
        for (int n = 0; n < count; n += kKnot) {
            steppedPair<true>(o, sweeps, drifts, frame, n, phaseRows, sweepRows, driftKnots);
            for (int k = n + 2; k < n + kKnot; k += 2)
                steppedPair<false>(o, sweeps, drifts, frame, k, phaseRows, sweepRows, driftKnots);
        }
        endKnot(drifts, o, frame, driftKnots + kNumVoices * (count / kKnot));
        storeRotation(sweeps, r, 0);
        storeRotation(drifts, r, kNumVoices);
        r.frame = frame;
        storePhases(o, osc, out, count);
        std::copy(osc.phase, osc.phase + kNumOscillators, r.phase);
        return true;
    }

    // Frames n and n + 1 of a pass, the first a knot's where kKnotFrame.
    template <bool kKnotFrame>
    HWY_INLINE static void steppedPair(OscillatorLanes& o, Rotation& sweeps, Rotation& drifts,
                                       int& frame, int n, float* phaseRows, float* sweepRows,
                                       float* driftKnots) {
        const D4 d;
        VO sums[2][kOscillatorParts];
        hn::Mask<DO> stays[2][kOscillatorParts];
        stepFrame(o, phaseRows + kNumOscillators * n, sums[0], stays[0]);
        stepFrame(o, phaseRows + kNumOscillators * (n + 1), sums[1], stays[1]);
        const V4 sweepSums[2] = {sweepsOf(sums[0]), sweepsOf(sums[1])};
        if constexpr (kKnotFrame) {
            const V4 driftSums = driftsOf(sums[0]);
            if (HWY_UNLIKELY(frame == SineRecurrence::kSpan)) {
                anchor(sweeps, sweepSums[0]);
                anchor(drifts, driftSums);
                frame = 0;
            }
            hn::StoreU(unitSinesStepped<false>(drifts, driftSums), d,
                       driftKnots + kNumVoices * (n / kKnot));
            rotate(drifts);
        }
        // Phases wrap once a cycle; the pair checks once whether any did.
        bool wraps = false;
        for (int i = 0; i < kOscillatorParts; ++i)
            wraps = wraps || !hn::AllTrue(DO(), hn::And(stays[0][i], stays[1][i]));
        for (int k = 0; k < 2; ++k) {
            hn::StoreU(unitSinesStepped<true>(sweeps, sweepSums[k]), d,
                       sweepRows + kNumVoices * (n + k));
            rotate(sweeps);
            if (HWY_UNLIKELY(wraps)) {
                VO cycles[kOscillatorParts];
                drops(stays[k], cycles);
                followWraps(sweeps, sweepsOf(cycles));
                followWraps(drifts, driftsOf(cycles));
            }
        }
        frame += 2;
    }

    // The knot after a pass's last frame, as the next pass would compute it as its first.
    static void endKnot(const Rotation& drifts, const OscillatorLanes& o, int frame, float* knot) {
        VO parts[kOscillatorParts];
        for (int i = 0; i < kOscillatorParts; ++i)
            parts[i] = hn::Add(o.offset[i], o.phase[i]);
        const V4 sums = driftsOf(parts);
        Rotation t = drifts;
        if (frame == SineRecurrence::kSpan)
            anchor(t, sums);
        hn::StoreU(unitSinesStepped<false>(t, sums), D4(), knot);
    }

    // A voice's constants for the modulation, worked out once a pass rather than once a
    // group of frames.
    struct VoiceLanes {
        float baseDelayMs;
        float depth;
        float maxDelay;
        double samplesPerMs;
        float factorHigh; // samplesPerMs split into two floats
        float factorLow;
        bool floatFactor; // samplesPerMs is a float
        bool quarterTurn; // random in range: every angle within a quarter turn
        float angleScale; // the angle is drift angleScale + angleOffset
        float angleOffset;
        float r4;
    };

    static VoiceLanes voiceLanes(const VoiceShape& v) {
        const float high = static_cast<float>(v.samplesPerMs);
        const float r4 = v.random * 0.25f;
        return VoiceLanes{v.baseDelayMs,
                          v.depth,
                          v.maxDelay,
                          v.samplesPerMs,
                          high,
                          static_cast<float>(v.samplesPerMs - high),
                          static_cast<double>(high) == v.samplesPerMs,
                          v.random >= 0.0f && v.random <= 1.0f,
                          static_cast<float>(2.0 * kPi * r4),
                          static_cast<float>(kPi * (0.25 - r4)),
                          r4};
    }

    // Delays and pan gains of every voice from the rows, frames side by side. Returns the
    // smallest delay.
    static float voiceModulation(const VoiceShape (&voices)[kNumVoices], const Modulation& out,
                                 int count, bool knotted) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        VoiceLanes lanes[kNumVoices];
        for (int v = 0; v < kNumVoices; ++v)
            lanes[v] = voiceLanes(voices[v]);
        VF smallest = hn::Set(df, std::numeric_limits<float>::infinity());
        for (int n = 0; n < count; n += step) {
            VF sweep[kNumVoices];
            hn::LoadInterleaved4(df, out.sweepRows + kNumVoices * n, sweep[0], sweep[1], sweep[2],
                                 sweep[3]);
#pragma GCC unroll 4
            for (int v = 0; v < kNumVoices; ++v) {
                const VF delay = delaySamples(lanes[v], sweep[v]);
                smallest = hn::Min(smallest, delay);
                hn::StoreU(delay, df, out.delay[v] + n);
            }
        }
        if (knotted)
            interpolatedPanGains(lanes, out, count);
        else
            panGainsEachFrame(lanes, out.driftRows, out.gainL, out.gainR, count);
        return hn::GetLane(hn::MinOfLanes(df, smallest));
    }

    // Pan gains from count frame-major rows of drift values, each voice's into its own array.
    static void panGainsEachFrame(const VoiceLanes (&lanes)[kNumVoices], const float* driftRows,
                                  float* const (&gainL)[kNumVoices],
                                  float* const (&gainR)[kNumVoices], int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        for (int n = 0; n < count; n += step) {
            VF drift[kNumVoices];
            hn::LoadInterleaved4(df, driftRows + kNumVoices * n, drift[0], drift[1], drift[2],
                                 drift[3]);
#pragma GCC unroll 4
            for (int v = 0; v < kNumVoices; ++v) {
                VF sine;
                VF cosine;
                panGains(panAngles(lanes[v], drift[v]), lanes[v].quarterTurn, sine, cosine);
                hn::StoreU(cosine, df, gainL[v] + n);
                hn::StoreU(sine, df, gainR[v] + n);
            }
        }
    }

    // Knots one beyond a whole chunk's, rounded up to whole groups for the gains pass.
    static constexpr int kKnots = ChorusScratch::kChunk / kKnot + ChorusScratch::kGroup;

    // The gains at the knots, then straight lines between them.
    static void interpolatedPanGains(const VoiceLanes (&lanes)[kNumVoices], const Modulation& out,
                                     int count) {
        HWY_ALIGN float knotL[kNumVoices][kKnots];
        HWY_ALIGN float knotR[kNumVoices][kKnots];
        float* const toL[kNumVoices] = {knotL[0], knotL[1], knotL[2], knotL[3]};
        float* const toR[kNumVoices] = {knotR[0], knotR[1], knotR[2], knotR[3]};
        const int segments = count / kKnot;
        panGainsEachFrame(lanes, out.driftRows, toL, toR, segments + 1);
        for (int v = 0; v < kNumVoices; ++v) {
            interpolate(knotL[v], out.gainL[v], segments);
            interpolate(knotR[v], out.gainR[v], segments);
        }
    }

    static void interpolate(const float* knots, float* gains, int segments) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        const VF perFrame = hn::Set(df, 1.0f / static_cast<float>(kKnot));
        for (int j = 0; j < segments; ++j) {
            const VF start = hn::Set(df, knots[j]);
            const VF rise = hn::Set(df, knots[j + 1] - knots[j]);
            for (int k = 0; k < kKnot; k += step) {
                const VF t = hn::Mul(hn::Iota(df, static_cast<float>(k)), perFrame);
                hn::StoreU(hn::MulAdd(t, rise, start), df, gains + kKnot * j + k);
            }
        }
    }

    HWY_INLINE static VF delaySamples(const VoiceLanes& v, VF sweep) {
        const DF df;
        const VF ms =
            hn::Add(hn::Set(df, v.baseDelayMs),
                    hn::Mul(hn::Set(df, v.depth), hn::Sub(hn::Mul(sweep, hn::Set(df, kSweepSpanMs)),
                                                          hn::Set(df, kSweepHalfSpanMs))));
        const VF samples = product(ms, v);
        // A NaN cannot arise: every factor is finite.
        return hn::Min(hn::Set(df, v.maxDelay), hn::Max(samples, hn::Set(df, 1.0f)));
    }

    // ms times the samples per millisecond, rounded to float. Where that factor is a float (48
    // and 96 kHz) the double product of two floats is exact, so its rounding is the float
    // product's. Elsewhere the fast renderers split the factor where the processor fuses.
    HWY_INLINE static VF product(VF ms, const VoiceLanes& v) {
        const DF df;
        if (v.floatFactor)
            return hn::Mul(ms, hn::Set(df, v.factorHigh));
        if constexpr (kVectorMath && HWY_NATIVE_FMA)
            return splitProduct(ms, v.factorHigh, v.factorLow);
        else
            return doubleProduct(ms, v.samplesPerMs);
    }

    HWY_INLINE static VF panAngles(const VoiceLanes& v, VF drift) {
        const DF df;
        if constexpr (kVectorMath) {
            // pi (2 drift r4 - r4 + 0.25) in one multiply-add: a float ulp or so of the angle,
            // a ten-millionth of a gain.
            return hn::MulAdd(drift, hn::Set(df, v.angleScale), hn::Set(df, v.angleOffset));
        } else {
            // 2 drift is exact, so (2 drift) r4 is drift (2 r4).
            const VF a =
                hn::Add(hn::Sub(hn::Mul(drift, hn::Set(df, 2.0f * v.r4)), hn::Set(df, v.r4)),
                        hn::Set(df, 0.25f));
            return doubleProduct(a, kPi);
        }
    }

    // With random in range the angles lie within a quarter turn, where short polynomials do.
    HWY_INLINE static void panGains(VF angle, bool quarterTurn, VF& sine, VF& cosine) {
        const DF df;
        if constexpr (kVectorMath) {
            if (quarterTurn) {
                panSinCos(angle, sine, cosine);
            } else {
                sine = hn::CallSin(df, angle);
                cosine = hn::CallCos(df, angle);
            }
        } else {
            HWY_ALIGN float a[hn::MaxLanes(df)];
            HWY_ALIGN float s[hn::MaxLanes(df)];
            HWY_ALIGN float c[hn::MaxLanes(df)];
            hn::Store(angle, df, a);
            for (std::size_t i = 0; i < hn::Lanes(df); ++i)
                ::sincosf(a[i], &s[i], &c[i]);
            sine = hn::Load(df, s);
            cosine = hn::Load(df, c);
        }
    }

    // Sine and cosine for |angle| <= 1.6 from polynomials fitted over that range: within one
    // float ulp of the library's results over 0..pi/2 where the multiply-adds fuse, and a
    // rounding or two more where they do not.
    HWY_INLINE static void panSinCos(VF x, VF& sine, VF& cosine) {
        const DF df;
        const VF z = hn::Mul(x, x);
        VF s = hn::Set(df, 2.5996645960e-06f);
        s = hn::MulAdd(s, z, hn::Set(df, -1.9806887853e-04f));
        s = hn::MulAdd(s, z, hn::Set(df, 8.3330299087e-03f));
        s = hn::MulAdd(s, z, hn::Set(df, -1.6666658157e-01f));
        sine = hn::MulAdd(hn::Mul(s, z), x, x);
        VF c = hn::Set(df, -2.6019251916e-07f);
        c = hn::MulAdd(c, z, hn::Set(df, 2.4758656810e-05f));
        c = hn::MulAdd(c, z, hn::Set(df, -1.3888341808e-03f));
        c = hn::MulAdd(c, z, hn::Set(df, 4.1666636111e-02f));
        c = hn::MulAdd(c, z, hn::Set(df, -0.5f));
        cosine = hn::MulAdd(c, z, hn::Set(df, 1.0f));
    }

    // A delay line's constants as vectors, once a stretch: the write index after each of the
    // first lanes' writes (unwrapped); whether the stretch's writes stay before the line's
    // end, so no lane's index wraps; and whether every group's reads fall in its window inside
    // the line, so no group needs a check.
    struct TapLanes {
        VF firstWriteF;
        hn::Vec<DI> firstWrite;
        hn::Vec<DI> length;
        hn::Vec<DI> last;
        VF lengthF;
        bool inside;
        bool windowed;
    };

    static TapLanes tapLanes(const Tap& v, int count) {
        const DF df;
        const DI di;
        const auto first = hn::Add(hn::Set(di, v.writeIndex + 1), hn::Iota(di, 0));
        const bool inside = v.writeIndex + count <= v.length - 1;
        return TapLanes{hn::ConvertTo(df, first),
                        first,
                        hn::Set(di, v.length),
                        hn::Set(di, v.length - 1),
                        hn::Set(df, static_cast<float>(v.length)),
                        inside,
                        inside && readsInWindows(v, count)};
    }

    // A group's read positions start at least the first one's less a slot and grow by 1 +- the
    // delay step a frame, and positions never pass the write index. Where the delay moves by
    // at most half a slot a frame (any sweep in range: a fifth of a slot at most) they stay in
    // the window; where the stretch's first read is at least the window's lead past the line's
    // start, and its last writes are a window short of its end, every window lies inside.
    static bool readsInWindows(const Tap& v, int count) {
        const int step = static_cast<int>(hn::Lanes(DF()));
        return v.delayStep <= 0.5f &&
               static_cast<float>(v.writeIndex + 1) - v.delay[0] >= static_cast<float>(kBack + 2) &&
               v.writeIndex + count + 2 * step + 2 <= v.length;
    }

    // Built whole: vector records have no default construction on every target.
    template <std::size_t... v>
    static std::array<TapLanes, kNumVoices> allTapLanes(const Tap (&voices)[kNumVoices], int count,
                                                        std::index_sequence<v...>) {
        return {tapLanes(voices[v], count)...};
    }

    // The integer of a whole float below 2^23, without a conversion's range fix-up: its bits
    // as the mantissa of 2^23 plus it.
    HWY_INLINE static hn::Vec<DI> wholeToInt(VF whole) {
        const DF df;
        const DI di;
        return hn::Sub(hn::BitCast(di, hn::Add(whole, hn::Set(df, 0x1p23f))),
                       hn::BitCast(di, hn::Set(df, 0x1p23f)));
    }

    // The four voices' panned taps summed and spread for the frames n .. n + lanes - 1.
    HWY_INLINE static void wetGroup(const Tap (&voices)[kNumVoices],
                                    const std::array<TapLanes, kNumVoices>& lanes, int n,
                                    float spread, float* wetL, float* wetR) {
        const DF df;
        const VF zero = hn::Zero(df);
        VF sumL = zero;
        VF sumR = zero;
        // Once for the four voices: each's own branch keeps the compiler from sharing it.
        const VF frame = hn::Set(df, static_cast<float>(n));
#pragma GCC unroll 4
        for (int voice = 0; voice < kNumVoices; ++voice) {
            const Tap& v = voices[voice];
            const TapLanes& c = lanes[voice];
            VF tap;
            if (c.windowed)
                tap = windowedTap(v, c, n, frame);
            else
                tap = checkedTap(v, c, n, frame);
            sumL = hn::Add(sumL, hn::Mul(hn::LoadU(df, v.gainL + n), tap));
            sumR = hn::Add(sumR, hn::Mul(hn::LoadU(df, v.gainR + n), tap));
        }
        const VF spreadV = hn::Set(df, spread);
        const VF wL = hn::Mul(sumL, hn::Set(df, kWetScale));
        const VF wR = hn::Mul(sumR, hn::Set(df, kWetScale));
        const VF mid = hn::Mul(hn::Add(wL, wR), hn::Set(df, 0.5f));
        hn::StoreU(hn::Add(mid, hn::Mul(hn::Sub(wL, mid), spreadV)), df, wetL + n);
        hn::StoreU(hn::Add(mid, hn::Mul(hn::Sub(wR, mid), spreadV)), df, wetR + n);
    }

    // A voice's taps for the frames n .. n + lanes - 1 where its reads need no checks.
    HWY_INLINE static VF windowedTap(const Tap& v, const TapLanes& c, int n, VF frame) {
        const DF df;
        const DI di;
        const VF w = hn::Add(c.firstWriteF, frame);
        const VF r = hn::Sub(w, hn::LoadU(df, v.delay + n));
        const VF whole = hn::Trunc(r);
        const auto i0 = wholeToInt(whole);
        const int start = hn::GetLane(i0) - kBack;
        VF b0;
        VF b1;
        windowPairs(v.buffer + start, hn::Sub(i0, hn::Set(di, start)), b0, b1);
        return hn::Add(b0, hn::Mul(hn::Sub(r, whole), hn::Sub(b1, b0)));
    }

    // The same anywhere in the line and at any sweep speed.
    HWY_INLINE static VF checkedTap(const Tap& v, const TapLanes& c, int n, VF frame) {
        const DF df;
        const DI di;
        const VF zero = hn::Zero(df);
        // The write index after each frame's write; a stretch wraps at most once.
        VF w;
        if (c.inside) {
            w = hn::Add(c.firstWriteF, frame);
        } else {
            auto wi = hn::Add(c.firstWrite, hn::Set(di, n));
            wi = hn::IfThenElse(hn::Gt(wi, c.last), hn::Sub(wi, c.length), wi);
            w = hn::ConvertTo(df, wi);
        }
        // Positions before the line's start wrap round, and one that rounds up to the
        // length reads slot 0. No position at or past the start reaches the length.
        VF r = hn::Sub(w, hn::LoadU(df, v.delay + n));
        r = hn::Add(r, hn::IfThenElseZero(hn::Lt(r, zero), c.lengthF));
        r = hn::IfThenElseZero(hn::Lt(r, c.lengthF), r);
        const VF whole = hn::Trunc(r);
        const VF frac = hn::Sub(r, whole);
        VF b0;
        VF b1;
        readPairs(v, wholeToInt(whole), b0, b1);
        return hn::Add(b0, hn::Mul(frac, hn::Sub(b1, b0)));
    }

    // The wet signal, then the filters over it, in loops of their own: the filters' loop is
    // one long chain of dependent steps, which the taps' work beside it in one loop slowed
    // down more than it filled.
    template <bool kStereo>
    static void wetAndFilters(const Tap (&voices)[kNumVoices], float spread, Filters& f,
                              const float* inL, const float* inR, float* wetL, float* wetR,
                              float* dryL, float* dryR, float* feedbackL, float* feedbackR,
                              int count) {
        wetSignal(voices, spread, wetL, wetR, count);
        filterRuns<kStereo>(f, inL, inR, wetL, wetR, dryL, dryR, feedbackL, feedbackR, count);
    }

    static void wetSignal(const Tap (&voices)[kNumVoices], float spread, float* wetL, float* wetR,
                          int count) {
        const std::array<TapLanes, kNumVoices> taps =
            allTapLanes(voices, count, std::make_index_sequence<kNumVoices>{});
        const int step = static_cast<int>(hn::Lanes(DF()));
        int n = 0;
        for (; n + step <= count; n += step)
            wetGroup(voices, taps, n, spread, wetL, wetR);
        for (; n < count; ++n)
            wetFrame(voices, n, spread, wetL[n], wetR[n]);
    }

    // Mono runs lane 1 idle on zeros and leaves its state alone.
    template <bool kStereo>
    static void filterRuns(Filters& f, const float* inL, const float* inR, const float* wetL,
                           const float* wetR, float* dryL, float* dryR, float* feedbackL,
                           float* feedbackR, int count) {
        FilterLanes l = loadLanes(f, !kStereo);
        int n = 0;
        for (; n + 4 <= count; n += 4)
            filterFour<kStereo>(l, inL, inR, wetL, wetR, dryL, dryR, feedbackL, feedbackR, n);
        for (; n < count; ++n)
            filterOne<kStereo>(l, inL, inR, wetL, wetR, dryL, dryR, feedbackL, feedbackR, n);
        storeStates(l, f, !kStereo);
    }

    // buffer[i0] and buffer[i1] per lane, i1 the slot after i0. The read positions of a group
    // advance by about one slot a frame and stay within a slot or two of consecutive slots
    // however fast the delay sweeps, so they lie in a window of two vectors' slots starting
    // just before the first: each lane is picked from the window, at the same cost for slow
    // and fast sweeps alike. Gathers only where the window does not hold them.
    static constexpr int kBack = hn::MaxLanes(DF()) >= 8 ? 2 : 1;

    // at[rel] and at[rel + 1] per lane, rel within two vectors' lanes: from the window, and
    // the window one slot on for the slots after.
    template <class VI>
    HWY_INLINE static void windowPairs(const float* at, VI rel, VF& b0, VF& b1) {
        const DF df;
        const DI di;
        const int step = static_cast<int>(hn::Lanes(df));
        const auto indices = hn::IndicesFromVec(df, hn::And(rel, hn::Set(di, step - 1)));
        const auto fromHigh = hn::RebindMask(df, hn::Gt(rel, hn::Set(di, step - 1)));
        b0 = hn::IfThenElse(fromHigh, hn::TableLookupLanes(hn::LoadU(df, at + step), indices),
                            hn::TableLookupLanes(hn::LoadU(df, at), indices));
        b1 = hn::IfThenElse(fromHigh, hn::TableLookupLanes(hn::LoadU(df, at + step + 1), indices),
                            hn::TableLookupLanes(hn::LoadU(df, at + 1), indices));
    }

    template <class VI> HWY_INLINE static void readPairs(const Tap& v, VI i0, VF& b0, VF& b1) {
        const DF df;
        const DI di;
        const int step = static_cast<int>(hn::Lanes(df));
        const int start = hn::GetLane(i0) - kBack;
        const VI rel = hn::Sub(i0, hn::Set(di, start));
        if (start >= 0 && start + 2 * step + 1 <= v.length &&
            hn::AllFalse(
                di, hn::Or(hn::Gt(hn::Zero(di), rel), hn::Gt(rel, hn::Set(di, 2 * step - 1))))) {
            windowPairs(v.buffer + start, rel, b0, b1);
            return;
        }
        auto i1 = hn::Add(i0, hn::Set(di, 1));
        i1 = hn::IfThenZeroElse(hn::Gt(i1, hn::Set(di, v.length - 1)), i1);
        b0 = hn::GatherIndex(df, v.buffer, i0);
        b1 = hn::GatherIndex(df, v.buffer, i1);
    }

    // The four filters side by side: one dependency chain per frame. u1 and u2 weigh the
    // input in the next state: b1 and b2 for the exact step; b1 - a1 b0 and b2 - a2 b0 for the
    // fused one, which takes the output out of the state's chain.
    struct FilterLanes {
        Quad b0, u1, u2, a1, a2, z1, z2;
    };

    static FilterLanes loadLanes(const Filters& f, bool lane1Idle) {
        double c[7][4];
        for (int i = 0; i < kNumFilters; ++i) {
            const Biquad& q = i == 1 && lane1Idle ? kInertFilter : f.lane[i];
            c[0][i] = q.b0;
            c[1][i] = kVectorMath ? q.b1 - q.a1 * q.b0 : q.b1;
            c[2][i] = kVectorMath ? q.b2 - q.a2 * q.b0 : q.b2;
            c[3][i] = q.a1;
            c[4][i] = q.a2;
            c[5][i] = q.z1;
            c[6][i] = q.z2;
        }
        return FilterLanes{loadQuad(c[0]), loadQuad(c[1]), loadQuad(c[2]), loadQuad(c[3]),
                           loadQuad(c[4]), loadQuad(c[5]), loadQuad(c[6])};
    }

    static void storeStates(const FilterLanes& l, Filters& f, bool keepLane1) {
        double z1[4];
        double z2[4];
        storeQuad(l.z1, z1);
        storeQuad(l.z2, z2);
        for (int i = 0; i < kNumFilters; ++i) {
            if (i == 1 && keepLane1)
                continue;
            f.lane[i].z1 = z1[i];
            f.lane[i].z2 = z2[i];
        }
    }

    // The fast renderers' step is the same section with the output substituted into the
    // state's update: z1 goes from one frame to the next through one multiply-add instead of
    // an add, a multiply and a subtraction, so the filters, the one strictly sequential work,
    // wait less. The same operations every frame, so block splitting still does not show.
    HWY_INLINE static V4 filterStep(FilterLanes& l, V4 input) {
        const Quad x = widen(input);
        if constexpr (kVectorMath) {
            const Quad y = mulAdd(l.b0, x, l.z1);
            const Quad z1 = l.z1;
            l.z1 = negMulAdd(l.a1, z1, l.z2 + l.u1 * x);
            l.z2 = negMulAdd(l.a2, z1, l.u2 * x);
            return narrow(y);
        } else {
            const Quad y = l.b0 * x + l.z1;
            l.z1 = (l.u1 * x + l.z2) - l.a1 * y;
            l.z2 = l.u2 * x - l.a2 * y;
            return narrow(y);
        }
    }

    HWY_INLINE static V4 finiteOnly(V4 x) {
        return hn::IfThenZeroElse(hn::Not(hn::IsFinite(x)), x);
    }

    // Frames n .. n + 3: the four arrays' runs interleaved into frames, filtered, and the
    // outputs turned back into runs.
    template <bool kStereo>
    HWY_INLINE static void filterFour(FilterLanes& l, const float* inL, const float* inR,
                                      const float* wetL, const float* wetR, float* dryL,
                                      float* dryR, float* feedbackL, float* feedbackR, int n) {
        const D4 d;
        HWY_ALIGN float frames[16];
        hn::StoreInterleaved4(finiteOnly(hn::LoadU(d, inL + n)),
                              kStereo ? finiteOnly(hn::LoadU(d, inR + n)) : hn::Zero(d),
                              hn::LoadU(d, wetL + n), hn::LoadU(d, wetR + n), d, frames);
        for (int j = 0; j < 4; ++j)
            hn::Store(filterStep(l, hn::Load(d, frames + 4 * j)), d, frames + 4 * j);
        V4 yL;
        V4 yR;
        V4 fL;
        V4 fR;
        hn::LoadInterleaved4(d, frames, yL, yR, fL, fR);
        hn::StoreU(yL, d, dryL + n);
        if constexpr (kStereo)
            hn::StoreU(yR, d, dryR + n);
        hn::StoreU(fL, d, feedbackL + n);
        hn::StoreU(fR, d, feedbackR + n);
    }

    template <bool kStereo>
    static void filterOne(FilterLanes& l, const float* inL, const float* inR, const float* wetL,
                          const float* wetR, float* dryL, float* dryR, float* feedbackL,
                          float* feedbackR, int n) {
        const D4 d;
        HWY_ALIGN float frame[4] = {SignalGuard::input(inL[n]),
                                    kStereo ? SignalGuard::input(inR[n]) : 0.0f, wetL[n], wetR[n]};
        hn::Store(filterStep(l, hn::Load(d, frame)), d, frame);
        dryL[n] = frame[0];
        if constexpr (kStereo)
            dryR[n] = frame[1];
        feedbackL[n] = frame[2];
        feedbackR[n] = frame[3];
    }

    // A feedback tail decays into subnormal floats, on which every later tap and product is
    // many times slower. With the vector sines the output is already held to a bound, and
    // replacing values below 2^-126 by zero in what goes into the delay lines moves it by far
    // less than that.
    HWY_INLINE static VF withoutSubnormals(VF x) {
        if constexpr (kVectorMath) {
            const DF df;
            return hn::IfThenElseZero(
                hn::Ge(hn::Abs(x), hn::Set(df, std::numeric_limits<float>::min())), x);
        } else {
            return x;
        }
    }

    static float lineInput(float x) {
        if constexpr (kVectorMath)
            return std::fabs(x) >= std::numeric_limits<float>::min() ? x : 0.0f;
        else
            return x;
    }

    static void delayInputStereo(const float* dryL, const float* dryR, const float* previousL,
                                 const float* previousR, float feedback, float* input, int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        const VF fb = hn::Set(df, feedback);
        const VF half = hn::Set(df, 0.5f);
        int n = 0;
        for (; n + step <= count; n += step) {
            const VF dry = hn::Add(hn::LoadU(df, dryL + n), hn::LoadU(df, dryR + n));
            const VF back = hn::Add(hn::LoadU(df, previousL + n), hn::LoadU(df, previousR + n));
            hn::StoreU(withoutSubnormals(hn::Mul(hn::Add(dry, hn::Mul(fb, back)), half)), df,
                       input + n);
        }
        ChorusPasses::delayInputStereo(dryL + n, dryR + n, previousL + n, previousR + n, feedback,
                                       input + n, count - n);
        for (; n < count; ++n)
            input[n] = lineInput(input[n]);
    }

    static void delayInputMono(const float* dry, const float* previousL, const float* previousR,
                               float feedback, float* input, int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        const VF share = hn::Set(df, 0.5f * feedback);
        int n = 0;
        for (; n + step <= count; n += step) {
            const VF back = hn::Add(hn::LoadU(df, previousL + n), hn::LoadU(df, previousR + n));
            hn::StoreU(withoutSubnormals(hn::Add(hn::LoadU(df, dry + n), hn::Mul(back, share))), df,
                       input + n);
        }
        ChorusPasses::delayInputMono(dry + n, previousL + n, previousR + n, feedback, input + n,
                                     count - n);
        for (; n < count; ++n)
            input[n] = lineInput(input[n]);
    }

    // Inline rather than the C library's copy, whose start-up costs more than these runs of a
    // few hundred samples.
    static void copyRun(const float* from, float* to, int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        int n = 0;
        for (; n + step <= count; n += step)
            hn::StoreU(hn::LoadU(df, from + n), df, to + n);
        for (; n < count; ++n)
            to[n] = from[n];
    }

    static void copyRuns(const float* from, float* const (&to)[kNumVoices], int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        int n = 0;
        for (; n + step <= count; n += step) {
            const VF x = hn::LoadU(df, from + n);
            for (float* line : to)
                hn::StoreU(x, df, line + n);
        }
        for (; n < count; ++n)
            for (float* line : to)
                line[n] = from[n];
    }

    static void mixOutput(const float* dry, const float* wet, float mix, float g, float* out,
                          int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        const VF m = hn::Set(df, mix);
        const VF gain = hn::Set(df, g);
        int n = 0;
        for (; n + step <= count; n += step) {
            const VF d = hn::LoadU(df, dry + n);
            const VF crossfade = hn::Add(d, hn::Mul(m, hn::Sub(hn::LoadU(df, wet + n), d)));
            hn::StoreU(hn::Add(crossfade, hn::Mul(gain, crossfade)), df, out + n);
        }
        ChorusPasses::mixOutput(dry + n, wet + n, mix, g, out + n, count - n);
    }

    static bool withinLimit(const float* x, std::size_t count) {
        const DF df;
        const std::size_t step = hn::Lanes(df);
        const VF limit = hn::Set(df, kStateLimit);
        auto inside = hn::FirstN(df, step);
        std::size_t n = 0;
        for (; n + step <= count; n += step)
            inside = hn::And(inside, hn::Le(hn::Abs(hn::LoadU(df, x + n)), limit));
        return hn::AllTrue(df, inside) && ChorusPasses::withinLimit(x + n, count - n);
    }
};

using FastBlock = ChorusBlock<VectorPasses<true>>;
using ExactBlock = ChorusBlock<VectorPasses<false>>;

} // namespace

// This target's two renderers: stepped and polynomial sines, then the platform's scalar sines.
const ChorusRenderer* targetRenderers() {
    static constexpr ChorusRenderer kRenderers[2] = {
        {"", &FastBlock::processStereo, &FastBlock::process, false},
        {"", &ExactBlock::processStereo, &ExactBlock::process, true}};
    return kRenderers;
}

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace Quavelle {

namespace {

HWY_EXPORT(targetRenderers);

// The dispatch table holds, after its first entry, one entry per target the architecture
// knows, best first (null where not compiled), then the emulated fallback.
std::int64_t targetOfEntry(std::size_t entry, std::size_t entries) {
    if (entry + 1 == entries)
        return HWY_EMU128;
    return std::int64_t{1} << (entry - 1 + HWY_HIGHEST_TARGET_BIT + 1 - HWY_MAX_DYNAMIC_TARGETS);
}

// "AVX2" as "avx2".
std::string lowerName(std::int64_t target) {
    std::string name = hwy::TargetName(target);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

const std::vector<ChorusRenderer>& ChorusRenderer::vectorRenderers() {
    // The names outlive every renderer that points at them, and never move.
    static std::deque<std::string> names;
    static const std::vector<ChorusRenderer> renderers = [] {
        std::vector<ChorusRenderer> list;
        const std::int64_t supported = hwy::SupportedTargets();
        const std::size_t entries = std::size(HWY_DISPATCH_TABLE(targetRenderers));
        for (std::size_t entry = 1; entry < entries; ++entry) {
            const std::int64_t target = targetOfEntry(entry, entries);
            if (HWY_DISPATCH_TABLE(targetRenderers)[entry] == nullptr || (supported & target) == 0)
                continue;
            const ChorusRenderer* pair = HWY_DISPATCH_TABLE(targetRenderers)[entry]();
            names.push_back(lowerName(target));
            names.push_back(names.back() + "-scalar-sines");
            for (int k = 0; k < 2; ++k) {
                ChorusRenderer r = pair[k];
                r.name = names[names.size() - 2 + static_cast<std::size_t>(k)].c_str();
                list.push_back(r);
            }
        }
        return list;
    }();
    return renderers;
}

} // namespace Quavelle

#endif
