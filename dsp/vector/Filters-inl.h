// The engine's filters (kFilterRows) side by side, one frame at a time: the only strictly
// sequential work of a stretch. Compiled once per target.
#if defined(QUAVELLE_DSP_FILTERS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_FILTERS_INL_H_
#undef QUAVELLE_DSP_FILTERS_INL_H_
#else
#define QUAVELLE_DSP_FILTERS_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/QuavelleDSP.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> struct FilterBank {
    using Lanes = DoubleLanes<kNumFilters>;
    static constexpr int kPadded = Lanes::kPadded;
    // Frames filtered together between the loads and stores that turn runs into frames.
    static constexpr int kFrames = 4;

    // u1 and u2 weigh the input in the next state (Precision::inputWeight).
    struct Coefficients {
        Lanes b0, u1, u2, a1, a2;
    };

    Coefficients c;
    Lanes z1;
    Lanes z2;

    // The filters as the engine holds them; in mono, those only stereo has idle on zeros.
    static FilterBank load(const QuavelleDSP& dsp, bool stereo) {
        HWY_ALIGN double v[7][kPadded] = {};
        for (int i = 0; i < kNumFilters; ++i) {
            if (!stereo && kFilterRows[i].stereoOnly)
                continue;
            const Biquad& f = dsp.*kFilterRows[i].filter;
            v[0][i] = f.b0;
            v[1][i] = Precision::inputWeight(f.b1, f.a1, f.b0);
            v[2][i] = Precision::inputWeight(f.b2, f.a2, f.b0);
            v[3][i] = f.a1;
            v[4][i] = f.a2;
            v[5][i] = f.z1;
            v[6][i] = f.z2;
        }
        return FilterBank{{Lanes::load(v[0]), Lanes::load(v[1]), Lanes::load(v[2]),
                           Lanes::load(v[3]), Lanes::load(v[4])},
                          Lanes::load(v[5]),
                          Lanes::load(v[6])};
    }

    // The states back into the filters that ran.
    void store(QuavelleDSP& dsp, bool stereo) const {
        HWY_ALIGN double s1[kPadded];
        HWY_ALIGN double s2[kPadded];
        z1.store(s1);
        z2.store(s2);
        for (int i = 0; i < kNumFilters; ++i) {
            if (!stereo && kFilterRows[i].stereoOnly)
                continue;
            Biquad& f = dsp.*kFilterRows[i].filter;
            f.z1 = s1[i];
            f.z2 = s2[i];
        }
    }

    // out[i][n] is filter i's output for in[i][n], n < count. Filters without an input
    // (idle in mono) read zeros.
    void run(const float* const (&in)[kNumFilters], float* const (&out)[kNumFilters], int count) {
        int n = 0;
        for (; n + kFrames <= count; n += kFrames)
            frames<kFrames>(in, out, n);
        for (; n < count; ++n)
            frames<1>(in, out, n);
        Precision::afterFilters(z1, z2);
    }

private:
    // kCount frames from n: the runs read into frames, filtered, written back as runs.
    template <int kCount>
    HWY_INLINE void frames(const float* const (&in)[kNumFilters], float* const (&out)[kNumFilters],
                           int n) {
        HWY_ALIGN float frame[kCount][kPadded] = {};
        for (int i = 0; i < kNumFilters; ++i)
            if (in[i] != nullptr)
                for (int k = 0; k < kCount; ++k)
                    frame[k][i] = in[i][n + k];
        for (int k = 0; k < kCount; ++k)
            Precision::filterStep(c, z1, z2, Lanes::widen(frame[k])).narrow(frame[k]);
        for (int i = 0; i < kNumFilters; ++i)
            if (out[i] != nullptr)
                for (int k = 0; k < kCount; ++k)
                    out[i][n + k] = frame[k][i];
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
