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

#include <bit>
#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> struct FilterBank {
    using Lanes = DoubleLanes<kNumFilters>;
    static constexpr int kPadded = Lanes::kPadded;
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

    // The filters as the engine holds them; in mono, those only stereo has idle on zeros. From
    // the lanes the last call left where the engine's states are the ones it left, compared
    // field by field: a call writes the states one by one, and lanes loaded from them would
    // wait for those stores.
    template <bool kStereo>
    static FilterBank load(const QuavelleDSP& dsp, ChorusScratch::Filters& cache) {
        static_assert(ChorusScratch::Filters::kLanes == kPadded);
        constexpr int kKey = (Precision::kExact ? 2 : 0) | (kStereo ? 1 : 0);
        std::uint64_t differ = static_cast<std::uint64_t>(cache.key ^ kKey);
        for (int i = 0; i < kNumFilters; ++i) {
            if (!kStereo && kFilterRows[i].stereoOnly)
                continue;
            const Biquad& f = dsp.*kFilterRows[i].filter;
            differ |= bitsOf(f.z1) ^ bitsOf(cache.lanes[5][i]);
            differ |= bitsOf(f.z2) ^ bitsOf(cache.lanes[6][i]);
        }
        if (differ != 0)
            build(dsp, kStereo, cache, kKey);
        return FilterBank{{Lanes::load(cache.lanes[0]), Lanes::load(cache.lanes[1]),
                           Lanes::load(cache.lanes[2]), Lanes::load(cache.lanes[3]),
                           Lanes::load(cache.lanes[4])},
                          Lanes::load(cache.lanes[5]),
                          Lanes::load(cache.lanes[6])};
    }

    // The states back into the filters that ran, and into the cache.
    template <bool kStereo> void store(QuavelleDSP& dsp, ChorusScratch::Filters& cache) const {
        z1.store(cache.lanes[5]);
        z2.store(cache.lanes[6]);
        for (int i = 0; i < kNumFilters; ++i) {
            if (!kStereo && kFilterRows[i].stereoOnly)
                continue;
            Biquad& f = dsp.*kFilterRows[i].filter;
            f.z1 = cache.lanes[5][i];
            f.z2 = cache.lanes[6][i];
        }
    }

    // Whether the states lie within SignalGuard's limit (NaN does not): those in the lanes,
    // and in mono those of the filters that stood idle.
    template <bool kStereo> bool within(const QuavelleDSP& dsp) const {
        using D = typename Lanes::D;
        const D d;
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

    // out[i][n] is filter i's output for in[i][n], n < count, a multiple of kFrames. Filters
    // without an input (idle in mono) read zeros.
    void run(const float* const (&in)[kNumFilters], float* const (&out)[kNumFilters], int count) {
        for (int n = 0; n < count; n += kFrames)
            fourFrames(in, out, n);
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
    static std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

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
        cache.key = key;
    }

    // Frames n .. n + 3: each filter's four inputs in a vector, turned into four frames of four
    // filters (a group) and back through memory the processor forwards from store to load.
    HWY_INLINE void fourFrames(const float* const (&in)[kNumFilters],
                               float* const (&out)[kNumFilters], int n) {
        const D4 d;
        HWY_ALIGN float frames[kGroups][kFrames * 4];
        for (int g = 0; g < kGroups; ++g) {
            V4 runs[4];
            for (int i = 0; i < 4; ++i) {
                const int lane = 4 * g + i;
                runs[i] = lane < kNumFilters && in[lane] != nullptr ? hn::LoadU(d, in[lane] + n)
                                                                    : hn::Zero(d);
            }
            hn::StoreInterleaved4(runs[0], runs[1], runs[2], runs[3], d, frames[g]);
        }
        for (int k = 0; k < kFrames; ++k) {
            V4 in1[kGroups];
            V4 out1[kGroups];
            for (int g = 0; g < kGroups; ++g)
                in1[g] = hn::Load(d, frames[g] + 4 * k);
            frame(in1, out1);
            for (int g = 0; g < kGroups; ++g)
                hn::Store(out1[g], d, frames[g] + 4 * k);
        }
        for (int g = 0; g < kGroups; ++g) {
            V4 runs[4];
            hn::LoadInterleaved4(d, frames[g], runs[0], runs[1], runs[2], runs[3]);
            for (int i = 0; i < 4; ++i) {
                const int lane = 4 * g + i;
                if (lane < kNumFilters && out[lane] != nullptr)
                    hn::StoreU(runs[i], d, out[lane] + n);
            }
        }
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
