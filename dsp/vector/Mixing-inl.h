// Everything of a stretch that works on one signal frame by frame with no memory: the input
// guard, the delay input and its way into the lines, the dry/wet mix with its loudness and the
// bypass crossfade, the glides' values a frame. Compiled once per target.
#if defined(QUAVELLE_DSP_MIXING_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_MIXING_INL_H_
#undef QUAVELLE_DSP_MIXING_INL_H_
#else
#define QUAVELLE_DSP_MIXING_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/Glide.h"
#include "dsp/vector/Oscillators-inl.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> struct Mixing {
    // An input sample that is not finite or beyond kInputLimit enters as silence.
    static void guardInput(const float* in, float* out, int count) {
        forFrames(count, [&](auto d, int n) {
            const auto x = hn::LoadU(d, in + n);
            hn::StoreU(hn::IfThenElseZero(hn::Le(hn::Abs(x), hn::Set(d, kInputLimit)), x), d,
                       out + n);
        });
    }

    // The delay input of each frame from the dry signals and the feedback memory as the frame
    // finds it (previousL/R[n]), times the resume fade.
    static void delayInputStereo(const float* dryL, const float* dryR, const float* previousL,
                                 const float* previousR, const ParamRun& feedback,
                                 const ParamRun& resume, float* input, int count) {
        forFrames(count, [&](auto d, int n) {
            const auto dry = hn::Add(hn::LoadU(d, dryL + n), hn::LoadU(d, dryR + n));
            const auto back = hn::Add(hn::LoadU(d, previousL + n), hn::LoadU(d, previousR + n));
            const auto s = hn::Add(dry, hn::Mul(feedback.at(d, n), back));
            store(d, hn::Mul(s, hn::Set(d, 0.5f)), resume, input, n);
        });
    }

    static void delayInputMono(const float* dry, const float* previousL, const float* previousR,
                               const ParamRun& feedback, const ParamRun& resume, float* input,
                               int count) {
        forFrames(count, [&](auto d, int n) {
            const auto back = hn::Add(hn::LoadU(d, previousL + n), hn::LoadU(d, previousR + n));
            const auto share = hn::Mul(hn::Set(d, 0.5f), feedback.at(d, n));
            store(d, hn::Add(hn::LoadU(d, dry + n), hn::Mul(back, share)), resume, input, n);
        });
    }

    // count samples from one array into every line's, which do not overlap it.
    template <std::size_t kLines>
    static void copyRuns(const float* from, float* const (&to)[kLines], int count) {
        forFrames(count, [&](auto d, int n) {
            const auto x = hn::LoadU(d, from + n);
            for (float* line : to)
                hn::StoreU(x, d, line + n);
        });
    }

    // Both outputs: the dry/wet mix with its loudness factor, crossfaded with the raw input
    // where the bypass fade moves (its ends giving one or the other as they are). Each frame reads
    // all it needs before it writes, so the outputs may be the inputs' buffers (mono: both raw
    // inputs the same one).
    static void mixOutputs(const float* const (&dry)[2], const float* const (&wet)[2],
                           const float* const (&raw)[2], const ParamRun& mix,
                           const ParamRun& loudness, const ParamRun* level, float* const (&out)[2],
                           int count) {
        forFrames(count, [&](auto d, int n) {
            using V = hn::Vec<decltype(d)>;
            const V m = mix.at(d, n);
            const V g = loudness.at(d, n);
            V result[2];
            for (int c = 0; c < 2; ++c) {
                const V x = hn::LoadU(d, dry[c] + n);
                const V mixed = hn::Add(x, hn::Mul(m, hn::Sub(hn::LoadU(d, wet[c] + n), x)));
                result[c] = hn::Add(mixed, hn::Mul(g, mixed));
                if (level != nullptr) {
                    const V l = level->at(d, n);
                    const V input = hn::LoadU(d, raw[c] + n);
                    const V blend = hn::Add(input, hn::Mul(l, hn::Sub(result[c], input)));
                    result[c] =
                        hn::IfThenElse(hn::Eq(l, hn::Set(d, 1.0f)), result[c],
                                       hn::IfThenElse(hn::Eq(l, hn::Zero(d)), input, blend));
                }
            }
            hn::StoreU(result[0], d, out[0] + n);
            hn::StoreU(result[1], d, out[1] + n);
        });
    }

    // The glide's value for count frames, the first being its frame first.
    static void glideRun(const Glide& g, int first, float* out, int count) {
        forFrames(count,
                  [&](auto d, int n) { hn::StoreU(glideValues(d, g, first + n), d, out + n); });
    }

    // Whether count samples all lie within kStateLimit; NaN does not.
    static bool withinLimit(const float* x, std::size_t count) {
        bool inside = true;
        forFrames(static_cast<int>(count), [&](auto d, int n) {
            inside = inside &&
                     hn::AllTrue(d, hn::Le(hn::Abs(hn::LoadU(d, x + n)), hn::Set(d, kStateLimit)));
        });
        return inside;
    }

private:
    template <class D>
    HWY_INLINE static void store(D d, hn::Vec<D> x, const ParamRun& resume, float* input, int n) {
        if (resume.values != nullptr || resume.value != 1.0f)
            x = hn::Mul(x, resume.at(d, n));
        hn::StoreU(Precision::lineInput(d, x), d, input + n);
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
