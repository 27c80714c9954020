// The vector types the renderers' passes share, compiled once per target (see
// dsp/VectorRenderers.cpp): frames side by side in floats, and lanes of doubles for the filters
// and the stepped sines.
#if defined(QUAVELLE_DSP_VECTOR_TYPES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_VECTOR_TYPES_INL_H_
#undef QUAVELLE_DSP_VECTOR_TYPES_INL_H_
#else
#define QUAVELLE_DSP_VECTOR_TYPES_INL_H_
#endif

#include "dsp/ChorusConstants.h"

#include <hwy/highway.h>

#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Frames side by side.
using DF = hn::ScalableTag<float>;
using VF = hn::Vec<DF>;
using DI = hn::RebindToSigned<DF>;
using VI = hn::Vec<DI>;
// One frame, for the frames a call or stretch has beyond whole vectors.
using D1 = hn::CappedTag<float, 1>;
// The four voices side by side, one lane each.
using D4 = hn::CappedTag<float, kNumVoices>;
using V4 = hn::Vec<D4>;
static_assert(hn::MaxLanes(D4()) == kNumVoices, "a voice a lane on every target");
// The eight oscillators in one vector where the target has eight float lanes, else in two:
// the sweeps, then the drifts.
using DO = hn::CappedTag<float, kNumOscillators>;
using VO = hn::Vec<DO>;
inline constexpr std::size_t kOscillatorLanes = hn::MaxLanes(DO());
inline constexpr int kOscillatorParts = static_cast<int>(kNumOscillators / kOscillatorLanes);

constexpr std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// kLanes doubles side by side, in as many vectors of up to four as the target needs (one on
// AVX2 and AVX-512 for four lanes, two on 128-bit targets), and their exchange with groups of
// four floats, one V4 a group, in registers. Lanes past kLanes idle on zeros.
template <int kLanes> struct DoubleLanes {
    using D = hn::CappedTag<double, 4>;
    using V = hn::Vec<D>;
    static constexpr int kPerVector = static_cast<int>(hn::MaxLanes(D()));
    static constexpr int kGroups = (kLanes + 3) / 4;
    static constexpr int kPadded = 4 * kGroups;
    static constexpr int kParts = kPadded / kPerVector;
    static_assert(4 % kPerVector == 0);

    // Declared here so that it is compiled for the target.
    HWY_ATTR DoubleLanes() {}

    V part[kParts];

    HWY_INLINE static DoubleLanes load(const double* p) {
        DoubleLanes l;
        for (int i = 0; i < kParts; ++i)
            l.part[i] = hn::LoadU(D(), p + i * kPerVector);
        return l;
    }
    HWY_INLINE void store(double* p) const {
        for (int i = 0; i < kParts; ++i)
            hn::StoreU(part[i], D(), p + i * kPerVector);
    }
    // Templates so that only the branch for this target's width is compiled.
    template <class DW = D> HWY_INLINE static DoubleLanes widen(const V4 (&groups)[kGroups]) {
        DoubleLanes l;
        for (int g = 0; g < kGroups; ++g) {
            if constexpr (kPerVector == 4) {
                l.part[g] = hn::PromoteTo(DW(), groups[g]);
            } else {
                const hn::Half<D4> dh;
                l.part[2 * g] = hn::PromoteTo(DW(), hn::LowerHalf(dh, groups[g]));
                l.part[2 * g + 1] = hn::PromoteTo(DW(), hn::UpperHalf(dh, groups[g]));
            }
        }
        return l;
    }
    template <class DN = D4> HWY_INLINE void narrow(V4 (&groups)[kGroups]) const {
        for (int g = 0; g < kGroups; ++g) {
            if constexpr (kPerVector == 4) {
                groups[g] = hn::DemoteTo(DN(), part[g]);
            } else {
                const hn::Half<DN> dh;
                groups[g] = hn::Combine(DN(), hn::DemoteTo(dh, part[2 * g + 1]),
                                        hn::DemoteTo(dh, part[2 * g]));
            }
        }
    }
    HWY_INLINE static DoubleLanes splat(double x) {
        DoubleLanes l;
        for (int i = 0; i < kParts; ++i)
            l.part[i] = hn::Set(D(), x);
        return l;
    }

    // Lane-wise f on whole sets of lanes.
    template <class F> HWY_INLINE friend DoubleLanes each(F f, const DoubleLanes& a) {
        DoubleLanes l;
        for (int i = 0; i < kParts; ++i)
            l.part[i] = f(a.part[i]);
        return l;
    }
    template <class F>
    HWY_INLINE friend DoubleLanes each(F f, const DoubleLanes& a, const DoubleLanes& b) {
        DoubleLanes l;
        for (int i = 0; i < kParts; ++i)
            l.part[i] = f(a.part[i], b.part[i]);
        return l;
    }
    template <class F>
    HWY_INLINE friend DoubleLanes each(F f, const DoubleLanes& a, const DoubleLanes& b,
                                       const DoubleLanes& c) {
        DoubleLanes l;
        for (int i = 0; i < kParts; ++i)
            l.part[i] = f(a.part[i], b.part[i], c.part[i]);
        return l;
    }

    HWY_INLINE friend DoubleLanes operator+(const DoubleLanes& a, const DoubleLanes& b) {
        return each([](V x, V y) { return hn::Add(x, y); }, a, b);
    }
    HWY_INLINE friend DoubleLanes operator-(const DoubleLanes& a, const DoubleLanes& b) {
        return each([](V x, V y) { return hn::Sub(x, y); }, a, b);
    }
    HWY_INLINE friend DoubleLanes operator*(const DoubleLanes& a, const DoubleLanes& b) {
        return each([](V x, V y) { return hn::Mul(x, y); }, a, b);
    }
    // a b + c and c - a b, fused where the processor has it.
    HWY_INLINE friend DoubleLanes mulAdd(const DoubleLanes& a, const DoubleLanes& b,
                                         const DoubleLanes& c) {
        return each([](V x, V y, V z) { return hn::MulAdd(x, y, z); }, a, b, c);
    }
    HWY_INLINE friend DoubleLanes negMulAdd(const DoubleLanes& a, const DoubleLanes& b,
                                            const DoubleLanes& c) {
        return each([](V x, V y, V z) { return hn::NegMulAdd(x, y, z); }, a, b, c);
    }
};

// A value a frame: one for all frames, or a run of them while it glides.
struct ParamRun {
    const float* values = nullptr; // per frame, or null
    float value = 0.0f;            // where values is null

    template <class D> HWY_INLINE hn::Vec<D> at(D d, int n) const {
        return values != nullptr ? hn::LoadU(d, values + n) : hn::Set(d, value);
    }
    float at(int n) const { return values != nullptr ? values[n] : value; }
    ParamRun from(int n) const { return {values != nullptr ? values + n : nullptr, value}; }
};

// Runs f(d, n) over frames n = 0 .. count - 1: whole vectors of d's lanes first, then the frames
// left one at a time with a one-lane d, so every frame goes through the same operations.
template <class F> HWY_INLINE void forFrames(int count, F f) {
    const DF df;
    const int step = static_cast<int>(hn::Lanes(df));
    int n = 0;
    for (; n + step <= count; n += step)
        f(df, n);
    for (; n < count; ++n)
        f(D1(), n);
}

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
