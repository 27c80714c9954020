// The engine's filters (kFilterRows) side by side, one frame at a time: the only strictly
// sequential work of a stretch. Compiled once per target.
#if defined(QUAVELLE_DSP_FILTERS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_FILTERS_INL_H_
#undef QUAVELLE_DSP_FILTERS_INL_H_
#else
#define QUAVELLE_DSP_FILTERS_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusScratch.h"
#include "dsp/QuavelleDSP.h"
#include "dsp/SignalGuard.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> struct FilterBank {
    using Lanes = DoubleLanes<kNumFilters>;
    static constexpr int kPadded = Lanes::kPadded;
    static constexpr int kVectorLanes = static_cast<int>(hn::MaxLanes(DF()));
    // Frames filtered together between the loads and stores that turn runs into frames.
    static constexpr int kFrames = 4;
    static_assert(kFrames == 4, "a filter's run of frames is one V4");

    // u1 and u2 weigh the input in the next state (Precision::inputWeight).
    struct Coefficients {
        Lanes b0, u1, u2, a1, a2;
    };

    Coefficients c;
    Lanes z1;
    Lanes z2;

    // The scratch's lanes made to hold the filters as the engine does (in mono, those only
    // stereo has idle on zeros): kept where the engine's states are the ones the last call
    // left, which are compared as the pairs it wrote them in (wider or narrower loads would
    // wait for those stores), else built afresh.
    template <bool kStereo>
    static void follow(const QuavelleDSP& dsp, ChorusScratch::Filters& cache) {
        static_assert(ChorusScratch::Filters::kLanes == kPadded);
        constexpr int kKey = (Precision::kExact ? 2 : 0) | (kStereo ? 1 : 0);
        const StatePair d2;
        auto differ = hn::Zero(d2);
        for (int i = 0; i < kNumFilters; ++i)
            if (kStereo || !kFilterRows[i].stereoOnly)
                differ = hn::Or(differ, hn::Xor(statesOf(dsp.*kFilterRows[i].filter),
                                                hn::LoadU(d2, cache.states[i])));
        const hn::RebindToUnsigned<StatePair> du;
        if (cache.key != kKey || !hn::AllTrue(du, hn::Eq(hn::BitCast(du, differ), hn::Zero(du))))
            build(dsp, kStereo, cache, kKey);
    }

    // The bank in registers from the scratch's lanes, and its states back into them.
    static FilterBank from(const ChorusScratch::Filters& cache) {
        return FilterBank{{Lanes::load(cache.lanes[0]), Lanes::load(cache.lanes[1]),
                           Lanes::load(cache.lanes[2]), Lanes::load(cache.lanes[3]),
                           Lanes::load(cache.lanes[4])},
                          Lanes::load(cache.lanes[5]),
                          Lanes::load(cache.lanes[6])};
    }
    void keep(ChorusScratch::Filters& cache) const {
        z1.store(cache.lanes[5]);
        z2.store(cache.lanes[6]);
    }

    // The scratch's states into the filters that ran, pair by pair, and into its record of
    // what the engine holds.
    template <bool kStereo> static void store(QuavelleDSP& dsp, ChorusScratch::Filters& cache) {
        const StatePair d2;
        for (int i = 0; i < kNumFilters; ++i) {
            if (!kStereo && kFilterRows[i].stereoOnly)
                continue;
            const auto pair = hn::InsertLane(hn::Set(d2, cache.lanes[5][i]), 1, cache.lanes[6][i]);
            Biquad& f = dsp.*kFilterRows[i].filter;
            hn::StoreU(pair, d2, &f.z1);
            hn::StoreU(pair, d2, cache.states[i]);
        }
    }

    // Whether the scratch's states lie within SignalGuard's limit (NaN does not), and in mono
    // those of the filters that stood idle.
    template <bool kStereo>
    static bool within(const QuavelleDSP& dsp, const ChorusScratch::Filters& cache) {
        using D = typename Lanes::D;
        const D d;
        const Lanes z1 = Lanes::load(cache.lanes[5]);
        const Lanes z2 = Lanes::load(cache.lanes[6]);
        const auto limit = hn::Set(d, static_cast<double>(kStateLimit));
        const auto inLimit = [&](int i) {
            return hn::And(hn::Le(hn::Abs(z1.part[i]), limit), hn::Le(hn::Abs(z2.part[i]), limit));
        };
        auto inside = inLimit(0);
        for (int i = 1; i < Lanes::kParts; ++i)
            inside = hn::And(inside, inLimit(i));
        bool idle = true;
        for (int i = 0; i < kNumFilters; ++i)
            if (!kStereo && kFilterRows[i].stereoOnly)
                idle = idle && SignalGuard::within(dsp.*kFilterRows[i].filter);
        return hn::AllTrue(d, inside) && idle;
    }

    // out[i][n] is filter i's output for in[i][n], n < count; the arrays have room for whole
    // runs of kFrames, past count. In mono the filters only stereo has read zeros and write
    // nothing. after(n) takes the vector of frames from n on once the run has gone kBehind
    // frames past it, so that the processor overlaps that work on the outputs with the
    // recursion's waits (some 24 frames behind measured fastest; one vector behind, slower
    // than a separate pass).
    template <bool kStereo, class After>
    HWY_INLINE void run(const float* const (&in)[kNumFilters], float* const (&out)[kNumFilters],
                        int count, After after) {
        const int step = static_cast<int>(hn::Lanes(DF()));
        constexpr int kBehind = (24 + kVectorLanes - 1) / kVectorLanes * kVectorLanes;
        const int whole = count / kFrames * kFrames;
        for (int n = 0; n < whole; n += kFrames) {
            fourFrames<kStereo>(in, out, n, kFrames);
            const int done = n + kFrames;
            if (done % step == 0 && done >= kBehind)
                after(done - kBehind);
        }
        if (whole < count)
            fourFrames<kStereo>(in, out, whole, count - whole);
        tidy();
    }

    // One frame: filter i's input in lane i % 4 of group i / 4, its output likewise.
    static constexpr int kGroups = Lanes::kGroups;
    HWY_INLINE void frame(const V4 (&in)[kGroups], V4 (&out)[kGroups]) {
        Precision::filterStep(c, z1, z2, Lanes::widen(in)).narrow(out);
    }

    // After a run of frames the precision may flush states far below its bound (below 2^-500:
    // they never reach a float output, so where a block is split shows in their last bits
    // alone).
    void tidy() { Precision::afterFilters(z1, z2); }

private:
    // A filter's z1 and z2, which the engine keeps side by side.
    using StatePair = hn::FixedTag<double, 2>;
    static_assert(offsetof(Biquad, z2) == offsetof(Biquad, z1) + sizeof(double));
    static hn::Vec<StatePair> statesOf(const Biquad& f) { return hn::LoadU(StatePair(), &f.z1); }

    static void build(const QuavelleDSP& dsp, bool stereo, ChorusScratch::Filters& cache, int key) {
        double(&v)[7][kPadded] = cache.lanes;
        for (int i = 0; i < kPadded; ++i) {
            if (i >= kNumFilters || (!stereo && kFilterRows[i].stereoOnly)) {
                for (auto& row : v)
                    row[i] = 0.0;
                continue;
            }
            const Biquad& f = dsp.*kFilterRows[i].filter;
            v[0][i] = f.b0;
            v[1][i] = Precision::inputWeight(f.b1, f.a1, f.b0);
            v[2][i] = Precision::inputWeight(f.b2, f.a2, f.b0);
            v[3][i] = f.a1;
            v[4][i] = f.a2;
            v[5][i] = f.z1;
            v[6][i] = f.z2;
        }
        for (int i = 0; i < kNumFilters; ++i)
            hn::StoreU(statesOf(dsp.*kFilterRows[i].filter), StatePair(), cache.states[i]);
        cache.key = key;
    }

    // Frames n .. n + count - 1, count at most 4: each filter's four inputs in a vector,
    // turned in registers into four frames of four filters (a group) and back; the outputs of
    // a run's frames past count are any values.
    template <bool kStereo>
    HWY_INLINE void fourFrames(const float* const (&in)[kNumFilters],
                               float* const (&out)[kNumFilters], int n, int count) {
        const D4 d;
        V4 frames[kFrames][kGroups];
        for (int g = 0; g < kGroups; ++g) {
            V4 runs[4];
            for (int i = 0; i < 4; ++i)
                runs[i] = runs4<kStereo>(g, i) ? hn::LoadU(d, in[4 * g + i] + n) : hn::Zero(d);
            transpose(runs);
            for (int k = 0; k < kFrames; ++k)
                frames[k][g] = runs[k];
        }
        for (int k = 0; k < count; ++k)
            frame(frames[k], frames[k]);
        for (int g = 0; g < kGroups; ++g) {
            V4 runs[4];
            for (int k = 0; k < kFrames; ++k)
                runs[k] = frames[k][g];
            transpose(runs);
            for (int i = 0; i < 4; ++i)
                if (runs4<kStereo>(g, i))
                    hn::StoreU(runs[i], d, out[4 * g + i] + n);
        }
    }

    // Whether lane i of group g is a filter that runs in this mode.
    template <bool kStereo> static constexpr bool runs4(int g, int i) {
        const int row = 4 * g + i;
        return row < kNumFilters && (kStereo || !kFilterRows[row].stereoOnly);
    }

    // Four runs of four frames as four frames of the four runs, or back.
    HWY_INLINE static void transpose(V4 (&v)[4]) {
        const D4 d;
        const hn::Repartition<double, D4> dd;
        const auto ab0 = hn::BitCast(dd, hn::InterleaveLower(d, v[0], v[1]));
        const auto ab1 = hn::BitCast(dd, hn::InterleaveUpper(d, v[0], v[1]));
        const auto cd0 = hn::BitCast(dd, hn::InterleaveLower(d, v[2], v[3]));
        const auto cd1 = hn::BitCast(dd, hn::InterleaveUpper(d, v[2], v[3]));
        v[0] = hn::BitCast(d, hn::InterleaveLower(dd, ab0, cd0));
        v[1] = hn::BitCast(d, hn::InterleaveUpper(dd, ab0, cd0));
        v[2] = hn::BitCast(d, hn::InterleaveLower(dd, ab1, cd1));
        v[3] = hn::BitCast(d, hn::InterleaveUpper(dd, ab1, cd1));
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
