// The two precisions a renderer is built with, as policies the passes call wherever the
// arithmetic may differ: ExactPrecision gives ChorusReference's output bit for bit (the
// platform's scalar sines, double products, the filters' three steps); FastPrecision stays
// within the accuracy bound the tests hold it to (stepped sines, polynomial pan gains, fused
// filter steps, subnormals flushed). Compiled once per target.
#if defined(QUAVELLE_DSP_PRECISION_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_PRECISION_INL_H_
#undef QUAVELLE_DSP_PRECISION_INL_H_
#else
#define QUAVELLE_DSP_PRECISION_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusOscillators.h"
#include "dsp/ChorusScratch.h"
#include "dsp/Glide.h"
#include "dsp/vector/Oscillators-inl.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <array>
#include <cmath>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

struct ExactPrecision {
    static constexpr bool kExact = true;

    // The chunk's sines come from the sine routines, frame by frame.
    static bool steppedSines(ChorusOscillators&, ChorusScratch&, int,
                             const std::array<Glide, kNumVoices>&) {
        return false;
    }

    // 0.5 + 0.5 sin(2 pi x) in place, the sine in double.
    static void unitSines(float* values, int count) {
        for (int n = 0; n < count; ++n) {
            const double sine = std::sin(static_cast<double>(values[n]) * kTwoPi);
            values[n] = static_cast<float>(0.5 * sine + 0.5);
        }
    }

    // ms times the samples per millisecond, rounded to float. Where that factor is a float (48
    // and 96 kHz) the double product of two floats is exact, so its rounding is the float
    // product's.
    template <class D>
    HWY_INLINE static hn::Vec<D> delayProduct(D d, hn::Vec<D> ms, const DelayFactor& factor) {
        if (factor.single)
            return hn::Mul(ms, hn::Set(d, factor.high));
        return doubleProduct(d, ms, factor.samplesPerMs);
    }

    // The pan angle pi (2 drift r4 - r4 + 0.25), r4 = random / 4, and its sine and cosine by
    // the platform's routine.
    template <class D>
    HWY_INLINE static void panGains(D d, hn::Vec<D> drift, hn::Vec<D> random, hn::Vec<D>& sine,
                                    hn::Vec<D>& cosine) {
        const auto r4 = hn::Mul(random, hn::Set(d, 0.25f));
        const auto a =
            hn::Add(hn::Sub(hn::Mul(hn::Mul(hn::Set(d, 2.0f), drift), r4), r4), hn::Set(d, 0.25f));
        HWY_ALIGN float angle[hn::MaxLanes(D())];
        HWY_ALIGN float s[hn::MaxLanes(D())];
        HWY_ALIGN float c[hn::MaxLanes(D())];
        hn::Store(doubleProduct(d, a, kPi), d, angle);
        for (std::size_t i = 0; i < hn::Lanes(d); ++i)
            ::sincosf(angle[i], &s[i], &c[i]);
        sine = hn::Load(d, s);
        cosine = hn::Load(d, c);
    }

    // The loudness factor sin(pi mix) x kLoudnessBump of each of count frames' mix.
    static void loudness(const float* mix, float* out, int count) {
        for (int n = 0; n < count; ++n)
            out[n] = std::sin(mix[n] * kPiSingle) * kLoudnessBump;
    }

    // What the filters weigh the input with in the next state: b1 and b2.
    static double inputWeight(double b, double /*a*/, double /*b0*/) { return b; }

    // One step of the filters: y = b0 x + z, then the state from x and y, as the reference.
    template <class Lanes, class Coefficients>
    HWY_INLINE static Lanes filterStep(const Coefficients& c, Lanes& z1, Lanes& z2, Lanes x) {
        const Lanes y = c.b0 * x + z1;
        z1 = (c.u1 * x + z2) - c.a1 * y;
        z2 = c.u2 * x - c.a2 * y;
        return y;
    }

    template <class D> HWY_INLINE static hn::Vec<D> lineInput(D, hn::Vec<D> x) { return x; }

    template <class Lanes> static void afterFilters(Lanes&, Lanes&) {}
};

struct FastPrecision {
    static constexpr bool kExact = false;

    // Rotations stepped with the phases, where the oscillators allow and the pan angles keep
    // within a quarter turn (random in range), so that the drifts can be taken at knots.
    static bool steppedSines(ChorusOscillators& osc, ChorusScratch& s, int count,
                             const std::array<Glide, kNumVoices>& random) {
        for (const Glide& g : random)
            if (!(g.from >= 0.0f && g.from <= 1.0f && g.to >= 0.0f && g.to <= 1.0f))
                return false;
        return SteppedSines::run(osc, s, count);
    }

    // 0.5 + 0.5 sin(2 pi x) in place, the sine in double, in vectors.
    static void unitSines(float* values, int count) {
        const hn::Rebind<double, hn::Half<DF>> dw;
        const hn::Rebind<float, decltype(dw)> dn;
        const auto twoPi = hn::Set(dw, kTwoPi);
        const auto half = hn::Set(dw, 0.5);
        const int step = static_cast<int>(hn::Lanes(dw));
        for (int n = 0; n < count; n += step) {
            const auto x = hn::Mul(hn::PromoteTo(dw, hn::LoadU(dn, values + n)), twoPi);
            const auto s = hn::CallSin(dw, x);
            hn::StoreU(hn::DemoteTo(dn, hn::Add(hn::Mul(half, s), half)), dn, values + n);
        }
    }

    // Where the factor is a float, the float product is exact; else the factor split into two
    // floats, high and low, the product with the larger one made exact by a fused
    // multiply-add: the double product's rounding but for the rare lane where rounding twice
    // differs from rounding once, without the conversions, the slowest operations here.
    template <class D>
    HWY_INLINE static hn::Vec<D> delayProduct(D d, hn::Vec<D> ms, const DelayFactor& factor) {
        const auto high = hn::Set(d, factor.high);
        if (factor.single)
            return hn::Mul(ms, high);
        if constexpr (HWY_NATIVE_FMA) {
            const auto product = hn::Mul(ms, high);
            const auto error = hn::MulSub(ms, high, product);
            return hn::Add(product, hn::MulAdd(ms, hn::Set(d, factor.low), error));
        } else {
            return doubleProduct(d, ms, factor.samplesPerMs);
        }
    }

    // The angle pi (0.25 + r4 (2 drift - 1)) in one multiply-add (an ulp or so of the angle, a
    // ten-millionth of a gain). With random in range the angles lie within a quarter turn,
    // where short polynomials do.
    template <class D>
    HWY_INLINE static void panGains(D d, hn::Vec<D> drift, hn::Vec<D> random, hn::Vec<D>& sine,
                                    hn::Vec<D>& cosine) {
        const auto r4 = hn::Mul(random, hn::Set(d, 0.25f));
        const auto scale = hn::Mul(r4, hn::Set(d, static_cast<float>(2.0 * kPi)));
        const auto offset = hn::NegMulAdd(r4, hn::Set(d, static_cast<float>(kPi)),
                                          hn::Set(d, static_cast<float>(0.25 * kPi)));
        const auto angle = hn::MulAdd(drift, scale, offset);
        const auto inRange = hn::And(hn::Ge(random, hn::Zero(d)), hn::Le(random, hn::Set(d, 1.0f)));
        if (hn::AllTrue(d, inRange)) {
            quarterTurnSinCos(d, angle, sine, cosine);
        } else {
            sine = hn::CallSin(d, angle);
            cosine = hn::CallCos(d, angle);
        }
    }

    // Sine and cosine for |angle| <= 1.6 from polynomials fitted over that range: within one
    // float ulp of the library's results over 0..pi/2 where the multiply-adds fuse, and a
    // rounding or two more where they do not.
    template <class D>
    HWY_INLINE static void quarterTurnSinCos(D d, hn::Vec<D> x, hn::Vec<D>& sine,
                                             hn::Vec<D>& cosine) {
        const auto z = hn::Mul(x, x);
        auto s = hn::Set(d, 2.5996645960e-06f);
        s = hn::MulAdd(s, z, hn::Set(d, -1.9806887853e-04f));
        s = hn::MulAdd(s, z, hn::Set(d, 8.3330299087e-03f));
        s = hn::MulAdd(s, z, hn::Set(d, -1.6666658157e-01f));
        sine = hn::MulAdd(hn::Mul(s, z), x, x);
        auto c = hn::Set(d, -2.6019251916e-07f);
        c = hn::MulAdd(c, z, hn::Set(d, 2.4758656810e-05f));
        c = hn::MulAdd(c, z, hn::Set(d, -1.3888341808e-03f));
        c = hn::MulAdd(c, z, hn::Set(d, 4.1666636111e-02f));
        c = hn::MulAdd(c, z, hn::Set(d, -0.5f));
        cosine = hn::MulAdd(c, z, hn::Set(d, 1.0f));
    }

    static void loudness(const float* mix, float* out, int count) {
        forVectors(count, [&](auto d, int n) {
            const auto angle = hn::Mul(hn::LoadU(d, mix + n), hn::Set(d, kPiSingle));
            hn::StoreU(hn::Mul(hn::CallSin(d, angle), hn::Set(d, kLoudnessBump)), d, out + n);
        });
    }

    // The output substituted into the state's update: b1 - a1 b0 and b2 - a2 b0.
    static double inputWeight(double b, double a, double b0) { return b - a * b0; }

    // The same section with the output substituted into the state's update: z1 goes from one
    // frame to the next through one multiply-add instead of an add, a multiply and a
    // subtraction, so the filters, the one strictly sequential work, wait less. The same
    // operations every frame, so block splitting still does not show.
    template <class Lanes, class Coefficients>
    HWY_INLINE static Lanes filterStep(const Coefficients& c, Lanes& z1, Lanes& z2, Lanes x) {
        const Lanes y = mulAdd(c.b0, x, z1);
        const Lanes previous = z1;
        z1 = negMulAdd(c.a1, previous, z2 + c.u1 * x);
        z2 = negMulAdd(c.a2, previous, c.u2 * x);
        return y;
    }

    // A feedback tail decays into subnormal floats, on which every later tap and product is
    // many times slower; replacing values below 2^-126 by zero in what goes into the delay
    // lines moves the output by far less than the bound.
    template <class D> HWY_INLINE static hn::Vec<D> lineInput(D d, hn::Vec<D> x) {
        return hn::IfThenElseZero(hn::Ge(hn::Abs(x), hn::Set(d, std::numeric_limits<float>::min())),
                                  x);
    }

    // Filter states this small only decay further, into subnormal values; what they add to a
    // double sum is below its last bit, so no float made from one changes.
    template <class Lanes> static void afterFilters(Lanes& z1, Lanes& z2) {
        using D = typename Lanes::D;
        const D d;
        const auto tiny = hn::Set(d, kTinyState);
        for (int i = 0; i < Lanes::kParts; ++i) {
            const auto flush =
                hn::And(hn::Lt(hn::Abs(z1.part[i]), tiny), hn::Lt(hn::Abs(z2.part[i]), tiny));
            z1.part[i] = hn::IfThenZeroElse(flush, z1.part[i]);
            z2.part[i] = hn::IfThenZeroElse(flush, z2.part[i]);
        }
    }
    static constexpr double kTinyState = 0x1p-500;
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
