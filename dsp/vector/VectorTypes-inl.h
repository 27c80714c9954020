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
// The left and right of a single frame.
using D2 = hn::CappedTag<float, 2>;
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

// first, first + 1, ... in the lanes. Highway's Iota builds a vector from a value known only
// at run time through memory, lane by lane, and the vector load then waits for those stores;
// its lane numbers alone are a constant.
template <class D, typename T> HWY_INLINE hn::Vec<D> iotaFrom(D d, T first) {
    return hn::Add(hn::Iota(d, 0), hn::Set(d, static_cast<hn::TFromD<D>>(first)));
}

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

// Runs f(df, n) over whole vectors until count frames are covered: the last may reach past
// count into the room the scratch's arrays have, so that a pass that follows reads whole
// vectors its predecessor stored whole, which the processor forwards from store to load.
template <class F> HWY_INLINE void forVectors(int count, F f) {
    const DF df;
    const int step = static_cast<int>(hn::Lanes(df));
    for (int n = 0; n < count; n += step)
        f(df, n);
}

// The first count of a vector's lanes from p (0 < count < lanes) without touching memory past
// them; the other lanes hold zeros or copies of the first. Masked loads where the target has them,
// else lanes inserted one by one.
template <class D> HWY_INLINE hn::Vec<D> loadFirst(D d, const float* p, int count) {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    return hn::MaskedLoad(hn::FirstN(d, static_cast<std::size_t>(count)), d, p);
#else
    static_assert(hn::MaxLanes(D()) <= 4, "three lanes at most to insert");
    auto v = hn::Set(d, p[0]);
    if constexpr (hn::MaxLanes(D()) > 1) {
        if (count > 1)
            v = hn::InsertLane(v, 1, p[1]);
        if (count > 2)
            v = hn::InsertLane(v, 2, p[2]);
    }
    return v;
#endif
}

// The first count lanes of v into p (0 < count < lanes) without touching memory past them:
// a masked store where the target has a fast one, else whole halves while they fit and the
// last lanes one by one.
template <class D>
HWY_INLINE void storeFirst(hn::Vec<D> v, [[maybe_unused]] D d, float* p, int count) {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
    hn::BlendedStore(v, hn::FirstN(d, static_cast<std::size_t>(count)), d, p);
#else
    if constexpr (hn::MaxLanes(D()) > 4) {
        const hn::Half<D> dh;
        const int half = static_cast<int>(hn::MaxLanes(dh));
        if (count < half) {
            storeFirst(hn::LowerHalf(dh, v), dh, p, count);
            return;
        }
        hn::StoreU(hn::LowerHalf(dh, v), dh, p);
        if (count > half)
            storeFirst(hn::UpperHalf(dh, v), dh, p + half, count - half);
    } else {
        p[0] = hn::GetLane(v);
        if constexpr (hn::MaxLanes(D()) > 1) {
            if (count > 1)
                p[1] = hn::ExtractLane(v, 1);
            if (count > 2)
                p[2] = hn::ExtractLane(v, 2);
        }
    }
#endif
}

// A run of frames in a caller's buffer, read and written a whole vector at a time but for the
// last, which touches only the frames up to count.
template <class D> HWY_INLINE hn::Vec<D> loadFrames(D d, const float* p, int n, int count) {
    const int step = static_cast<int>(hn::Lanes(d));
    return n + step <= count ? hn::LoadU(d, p + n) : loadFirst(d, p + n, count - n);
}

template <class D> HWY_INLINE void storeFrames(hn::Vec<D> v, D d, float* p, int n, int count) {
    const int step = static_cast<int>(hn::Lanes(d));
    if (n + step <= count)
        hn::StoreU(v, d, p + n);
    else
        storeFirst(v, d, p + n, count - n);
}

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
