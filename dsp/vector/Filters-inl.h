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
#include "dsp/ChorusState.h"
#include "dsp/SignalGuard.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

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

    // The scratch's lanes made to hold the filters as the engine does, in this mode (in mono,
    // those only stereo has idle on zeros).
    template <bool kStereo>
    static void take(const ChorusState& state, ChorusScratch::Filters& cache) {
        static_assert(ChorusScratch::Filters::kLanes == kPadded);
        double(&v)[ChorusScratch::kFilterLanes][kPadded] = cache.lanes;
        for (int i = 0; i < kPadded; ++i) {
            if (!runs(kStereo, i)) {
                for (auto& row : v)
                    row[i] = 0.0;
                continue;
            }
            const Biquad& f = state.*kFilterRows[i].filter;
            v[ChorusScratch::kB0][i] = f.b0;
            v[ChorusScratch::kU1][i] = Precision::inputWeight(f.b1, f.a1, f.b0);
            v[ChorusScratch::kU2][i] = Precision::inputWeight(f.b2, f.a2, f.b0);
            v[ChorusScratch::kA1][i] = f.a1;
            v[ChorusScratch::kA2][i] = f.a2;
            v[ChorusScratch::kZ1][i] = f.z1;
            v[ChorusScratch::kZ2][i] = f.z2;
        }
        cache.stereo = kStereo;
        cache.key = keyOf(kStereo);
    }

    // Whether the scratch's lanes are this renderer's in this mode.
    template <bool kStereo> static bool holds(const ChorusScratch::Filters& cache) {
        return cache.key == keyOf(kStereo);
    }

    // The bank in registers from the scratch's lanes, and its states back into them.
    static FilterBank from(const ChorusScratch::Filters& cache) {
        const auto& v = cache.lanes;
        return FilterBank{{Lanes::load(v[ChorusScratch::kB0]), Lanes::load(v[ChorusScratch::kU1]),
                           Lanes::load(v[ChorusScratch::kU2]), Lanes::load(v[ChorusScratch::kA1]),
                           Lanes::load(v[ChorusScratch::kA2])},
                          Lanes::load(v[ChorusScratch::kZ1]),
                          Lanes::load(v[ChorusScratch::kZ2])};
    }
    void keep(ChorusScratch::Filters& cache) const {
        z1.store(cache.lanes[ChorusScratch::kZ1]);
        z2.store(cache.lanes[ChorusScratch::kZ2]);
    }

    // Whether the scratch's states lie within SignalGuard's limit (NaN does not), and in mono
    // those of the filters that stood idle, whose state is the engine's.
    template <bool kStereo>
    static bool within(const ChorusState& state, const ChorusScratch::Filters& cache) {
        using D = typename Lanes::D;
        const D d;
        const Lanes z1 = Lanes::load(cache.lanes[ChorusScratch::kZ1]);
        const Lanes z2 = Lanes::load(cache.lanes[ChorusScratch::kZ2]);
        const auto limit = hn::Set(d, static_cast<double>(kStateLimit));
        const auto inLimit = [&](int i) {
            return hn::And(hn::Le(hn::Abs(z1.part[i]), limit), hn::Le(hn::Abs(z2.part[i]), limit));
        };
        auto inside = inLimit(0);
        for (int i = 1; i < Lanes::kParts; ++i)
            inside = hn::And(inside, inLimit(i));
        bool idle = true;
        for (int i = 0; i < kNumFilters; ++i)
            if (!runs(kStereo, i))
                idle = idle && SignalGuard::within(state.*kFilterRows[i].filter);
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
        const int whole = count & -kFrames; // kFrames a power of two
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
    static constexpr int keyOf(bool stereo) {
        return (Precision::kExact ? 2 : 0) | (stereo ? 1 : 0);
    }

    // Whether filter lane i holds a filter that runs in this mode.
    static constexpr bool runs(bool stereo, int i) {
        return i < kNumFilters && (stereo || !kFilterRows[i].stereoOnly);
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
        return runs(kStereo, 4 * g + i);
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
