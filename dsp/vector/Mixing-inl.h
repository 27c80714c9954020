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
    // Each operation on one vector of frames, for the passes below and for single frames.

    // An input sample that is not finite or beyond kInputLimit enters as silence.
    template <class D> HWY_INLINE static hn::Vec<D> guarded(D d, hn::Vec<D> x) {
        return hn::IfThenElseZero(hn::Le(hn::Abs(x), hn::Set(d, kInputLimit)), x);
    }

    // The delay input from the dry signals and the feedback memory as the frame finds it,
    // times the resume fade where kResuming.
    template <bool kResuming, class D>
    HWY_INLINE static hn::Vec<D> delayInputStereo(D d, hn::Vec<D> dryL, hn::Vec<D> dryR,
                                                  hn::Vec<D> previousL, hn::Vec<D> previousR,
                                                  hn::Vec<D> feedback, hn::Vec<D> resume) {
        const auto s =
            hn::Add(hn::Add(dryL, dryR), hn::Mul(feedback, hn::Add(previousL, previousR)));
        return lineInput<kResuming>(d, hn::Mul(s, hn::Set(d, 0.5f)), resume);
    }

    template <bool kResuming, class D>
    HWY_INLINE static hn::Vec<D> delayInputMono(D d, hn::Vec<D> dry, hn::Vec<D> previousL,
                                                hn::Vec<D> previousR, hn::Vec<D> feedback,
                                                hn::Vec<D> resume) {
        const auto share = hn::Mul(hn::Set(d, 0.5f), feedback);
        return lineInput<kResuming>(d, hn::Add(dry, hn::Mul(hn::Add(previousL, previousR), share)),
                                    resume);
    }

    // The dry/wet mix with its loudness factor, crossfaded with the raw input where the bypass
    // fade moves (kFading; its ends giving one or the other as they are).
    template <bool kFading, class D>
    HWY_INLINE static hn::Vec<D> output(D d, hn::Vec<D> dry, hn::Vec<D> wet, hn::Vec<D> mix,
                                        hn::Vec<D> loudness, hn::Vec<D> input, hn::Vec<D> level) {
        const auto mixed = hn::Add(dry, hn::Mul(mix, hn::Sub(wet, dry)));
        const auto result = hn::Add(mixed, hn::Mul(loudness, mixed));
        if constexpr (!kFading)
            return result;
        const auto blend = hn::Add(input, hn::Mul(level, hn::Sub(result, input)));
        return hn::IfThenElse(hn::Eq(level, hn::Set(d, 1.0f)), result,
                              hn::IfThenElse(hn::Eq(level, hn::Zero(d)), input, blend));
    }

    // The same over runs of frames.

    // count frames of a caller's input into whole vectors of out.
    static void guardInput(const float* in, float* out, int count) {
        forVectors(count, [&](auto d, int n) {
            hn::StoreU(guarded(d, loadFrames(d, in, n, count)), d, out + n);
        });
    }

    // What a vector of frames is mixed from once the filters have passed it, and where it goes:
    // the dry signals, the feedback memory as each frame finds it, the wet signals (the
    // scratch's whole vectors), the raw input and the outputs (the caller's count frames), the
    // delay inputs (whole vectors), the runs of the mixing and whether they resume or fade.
    struct Mix {
        const float* dry[2];
        const float* previous[2];
        const float* wet[2];
        const float* raw[2];
        float* out[2];
        float* delayInput;
        const ParamRun& feedback;
        const ParamRun& resume;
        const ParamRun& mix;
        const ParamRun& loudness;
        const ParamRun& level;
        bool resuming;
        bool fading;
        int count;
    };

    // Frames n .. n + lanes - 1: the delay input, and both outputs. The frame reads all it
    // needs before it writes, so the outputs may be the inputs' buffers (mono: both raw inputs
    // the same one).
    template <bool kStereo> HWY_INLINE static void mixVector(const Mix& m, int n) {
        const DF d;
        const VF fb = m.feedback.at(d, n);
        const VF resume = m.resume.at(d, n);
        const VF dry[2] = {hn::LoadU(d, m.dry[0] + n), hn::LoadU(d, m.dry[1] + n)};
        const VF previousL = hn::LoadU(d, m.previous[0] + n);
        const VF previousR = hn::LoadU(d, m.previous[1] + n);
        VF input;
        if constexpr (kStereo)
            input =
                m.resuming
                    ? delayInputStereo<true>(d, dry[0], dry[1], previousL, previousR, fb, resume)
                    : delayInputStereo<false>(d, dry[0], dry[1], previousL, previousR, fb, resume);
        else
            input = m.resuming ? delayInputMono<true>(d, dry[0], previousL, previousR, fb, resume)
                               : delayInputMono<false>(d, dry[0], previousL, previousR, fb, resume);
        hn::StoreU(input, d, m.delayInput + n);
        const VF mix = m.mix.at(d, n);
        const VF loudness = m.loudness.at(d, n);
        VF result[2];
        if (m.fading) {
            const VF level = m.level.at(d, n);
            for (int c = 0; c < 2; ++c)
                result[c] = output<true>(d, dry[c], hn::LoadU(d, m.wet[c] + n), mix, loudness,
                                         loadFrames(d, m.raw[c], n, m.count), level);
        } else {
            for (int c = 0; c < 2; ++c)
                result[c] = output<false>(d, dry[c], hn::LoadU(d, m.wet[c] + n), mix, loudness,
                                          hn::Zero(d), hn::Zero(d));
        }
        storeFrames(result[0], d, m.out[0], n, m.count);
        storeFrames(result[1], d, m.out[1], n, m.count);
    }

    // count samples from one of the scratch's arrays (whole vectors) into every line's, which
    // do not overlap it.
    template <std::size_t kLines>
    static void copyRuns(const float* from, float* const (&to)[kLines], int count) {
        forVectors(count, [&](auto d, int n) {
            const auto x = hn::LoadU(d, from + n);
            for (float* line : to)
                storeFrames(x, d, line, n, count);
        });
    }

    // The glide's value for count frames, the first being its frame first, in whole vectors.
    static void glideRun(const Glide& g, int first, float* out, int count) {
        forVectors(count,
                   [&](auto d, int n) { hn::StoreU(glideValues(d, g, first + n), d, out + n); });
    }

    // The held value from frame from on, in the whole vectors of count frames.
    static void holdFrom(float* out, int from, float held, int count) {
        forVectors(count, [&](auto d, int n) {
            const hn::RebindToSigned<decltype(d)> di;
            const auto moving = hn::RebindMask(d, hn::Lt(iotaFrom(di, n), hn::Set(di, from)));
            hn::StoreU(hn::IfThenElse(moving, hn::LoadU(d, out + n), hn::Set(d, held)), d, out + n);
        });
    }

    // Whether count samples all lie within kStateLimit; NaN does not. Frames after the whole
    // vectors take a part-filled vector rather than a lane at a time (its spare lanes copy the
    // first or hold zeros, which decide nothing), but for one frame alone (a one-frame call's),
    // which costs less read by itself.
    static bool withinLimit(const float* x, std::size_t count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        const int frames = static_cast<int>(count);
        const auto within = [](auto d, hn::Vec<decltype(d)> v) {
            return hn::AllTrue(d, hn::Le(hn::Abs(v), hn::Set(d, kStateLimit)));
        };
        bool inside = true;
        int n = 0;
        for (; n + step <= frames; n += step)
            inside = inside && within(df, hn::LoadU(df, x + n));
        if (frames - n == 1)
            return inside && within(D1(), hn::LoadU(D1(), x + n));
        return inside && (n == frames || within(df, loadFirst(df, x + n, frames - n)));
    }

    // Whether the resume fade weighs the delay input (it holds 1 once done).
    static bool resumes(const ParamRun& resume) {
        return resume.values != nullptr || resume.value != 1.0f;
    }

private:
    template <bool kResuming, class D>
    HWY_INLINE static hn::Vec<D> lineInput(D d, hn::Vec<D> x, hn::Vec<D> resume) {
        if constexpr (kResuming)
            x = hn::Mul(x, resume);
        return Precision::lineInput(d, x);
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
