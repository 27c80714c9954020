// The wet signal of a stretch: every voice's tap read from its delay line with linear
// interpolation, panned, summed, scaled and spread, frames side by side. Compiled once per
// target.
#if defined(QUAVELLE_DSP_TAPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_TAPS_INL_H_
#undef QUAVELLE_DSP_TAPS_INL_H_
#else
#define QUAVELLE_DSP_TAPS_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

struct WetSignal {
    // One voice as the stretch reads it: writeIndex is the slot its first frame writes,
    // delayStep at least the most its delay moves from one frame to the next.
    struct Tap {
        const float* buffer = nullptr;
        int length = 0;
        int writeIndex = 0;
        const float* delay = nullptr;
        const float* gainL = nullptr;
        const float* gainR = nullptr;
        // The stretch's writes stay before the line's end, so no frame's write index wraps.
        bool inside = false;
        // Every whole vector's reads fall in its window inside the line, so none needs a check.
        bool windowed = false;
    };

    // A group's read positions advance by about one slot a frame and stay within a slot or two
    // of consecutive slots however fast the delay sweeps, so they lie in a window of two
    // vectors' slots starting just before the first: each lane is picked from the window, at
    // the same cost for slow and fast sweeps alike.
    static constexpr int kBack = hn::MaxLanes(DF()) >= 8 ? 2 : 1;

    static Tap tap(const float* buffer, int length, int writeIndex, const float* delay,
                   const float* gainL, const float* gainR, float delayStep, int count) {
        Tap t{buffer, length, writeIndex, delay, gainL, gainR};
        t.inside = writeIndex + count <= length - 1;
        t.windowed = t.inside && readsInWindows(t, delayStep, count);
        return t;
    }

    // wetL, wetR for count frames of the voices' taps, spread by spread.
    static void run(const Tap (&voices)[kNumVoices], const ParamRun& spread, float* wetL,
                    float* wetR, int count) {
        forFrames(count, [&](auto d, int n) { frames(d, voices, n, spread, wetL, wetR); });
    }

private:
    // A group's read positions start at least the first one's less a slot and grow by 1 +- the
    // delay step a frame, and positions never pass the write index. Where the delay moves by
    // at most half a slot a frame (any sweep in range: a fifth of a slot at most) they stay in
    // the window; where the stretch's first read is at least the window's lead past the line's
    // start, and its last writes are a window short of its end, every window lies inside.
    static bool readsInWindows(const Tap& v, float delayStep, int count) {
        const int step = static_cast<int>(hn::Lanes(DF()));
        return delayStep <= 0.5f &&
               static_cast<float>(v.writeIndex + 1) - v.delay[0] >= static_cast<float>(kBack + 2) &&
               v.writeIndex + count + 2 * step + 2 <= v.length;
    }

    template <class D>
    HWY_INLINE static void frames(D d, const Tap (&voices)[kNumVoices], int n,
                                  const ParamRun& spread, float* wetL, float* wetR) {
        using V = hn::Vec<D>;
        V sumL = hn::Zero(d);
        V sumR = hn::Zero(d);
        for (const Tap& v : voices) {
            V tap;
            if constexpr (hn::MaxLanes(D()) > 1)
                tap = v.windowed ? windowedTap(d, v, n) : checkedTap(d, v, n);
            else
                tap = checkedTap(d, v, n);
            sumL = hn::Add(sumL, hn::Mul(hn::LoadU(d, v.gainL + n), tap));
            sumR = hn::Add(sumR, hn::Mul(hn::LoadU(d, v.gainR + n), tap));
        }
        const V s = spread.at(d, n);
        const V wL = hn::Mul(sumL, hn::Set(d, kWetScale));
        const V wR = hn::Mul(sumR, hn::Set(d, kWetScale));
        const V mid = hn::Mul(hn::Add(wL, wR), hn::Set(d, 0.5f));
        hn::StoreU(hn::Add(mid, hn::Mul(hn::Sub(wL, mid), s)), d, wetL + n);
        hn::StoreU(hn::Add(mid, hn::Mul(hn::Sub(wR, mid), s)), d, wetR + n);
    }

    // The integer of a whole float below 2^23, without a conversion's range fix-up: its bits
    // as the mantissa of 2^23 plus it.
    template <class D>
    HWY_INLINE static hn::Vec<hn::RebindToSigned<D>> wholeToInt(D d, hn::Vec<D> whole) {
        const hn::RebindToSigned<D> di;
        return hn::Sub(hn::BitCast(di, hn::Add(whole, hn::Set(d, 0x1p23f))),
                       hn::BitCast(di, hn::Set(d, 0x1p23f)));
    }

    // The taps of frames n .. n + lanes - 1 where the reads need no checks.
    template <class D> HWY_INLINE static hn::Vec<D> windowedTap(D d, const Tap& v, int n) {
        const hn::RebindToSigned<D> di;
        const auto w = hn::ConvertTo(d, hn::Iota(di, v.writeIndex + 1 + n));
        const auto r = hn::Sub(w, hn::LoadU(d, v.delay + n));
        const auto whole = hn::Trunc(r);
        const auto i0 = wholeToInt(d, whole);
        const int start = hn::GetLane(i0) - kBack;
        hn::Vec<D> b0;
        hn::Vec<D> b1;
        windowPairs(d, v.buffer + start, hn::Sub(i0, hn::Set(di, start)), b0, b1);
        return hn::Add(b0, hn::Mul(hn::Sub(r, whole), hn::Sub(b1, b0)));
    }

    // The same anywhere in the line and at any sweep speed: positions before the line's start
    // wrap round, and one that rounds up to the length reads slot 0.
    template <class D> HWY_INLINE static hn::Vec<D> checkedTap(D d, const Tap& v, int n) {
        const hn::RebindToSigned<D> di;
        // The write index after each frame's write; a stretch wraps at most once.
        auto wi = hn::Iota(di, v.writeIndex + 1 + n);
        if (!v.inside)
            wi = hn::IfThenElse(hn::Gt(wi, hn::Set(di, v.length - 1)),
                                hn::Sub(wi, hn::Set(di, v.length)), wi);
        const auto lengthF = hn::Set(d, static_cast<float>(v.length));
        auto r = hn::Sub(hn::ConvertTo(d, wi), hn::LoadU(d, v.delay + n));
        r = hn::Add(r, hn::IfThenElseZero(hn::Lt(r, hn::Zero(d)), lengthF));
        r = hn::IfThenElseZero(hn::Lt(r, lengthF), r);
        const auto whole = hn::Trunc(r);
        hn::Vec<D> b0;
        hn::Vec<D> b1;
        readPairs(d, v, wholeToInt(d, whole), b0, b1);
        return hn::Add(b0, hn::Mul(hn::Sub(r, whole), hn::Sub(b1, b0)));
    }

    // at[rel] and at[rel + 1] per lane, rel within two vectors' lanes: from the window, and the
    // window one slot on for the slots after.
    template <class D, class VIndex>
    HWY_INLINE static void windowPairs(D d, const float* at, VIndex rel, hn::Vec<D>& b0,
                                       hn::Vec<D>& b1) {
        const hn::RebindToSigned<D> di;
        const int step = static_cast<int>(hn::Lanes(d));
        const auto indices = hn::IndicesFromVec(d, hn::And(rel, hn::Set(di, step - 1)));
        const auto fromHigh = hn::RebindMask(d, hn::Gt(rel, hn::Set(di, step - 1)));
        b0 = hn::IfThenElse(fromHigh, hn::TableLookupLanes(hn::LoadU(d, at + step), indices),
                            hn::TableLookupLanes(hn::LoadU(d, at), indices));
        b1 = hn::IfThenElse(fromHigh, hn::TableLookupLanes(hn::LoadU(d, at + step + 1), indices),
                            hn::TableLookupLanes(hn::LoadU(d, at + 1), indices));
    }

    // buffer[i0] and buffer[i1] per lane, i1 the slot after i0: from the window where it holds
    // them, else gathered.
    template <class D, class VIndex>
    HWY_INLINE static void readPairs(D d, const Tap& v, VIndex i0, hn::Vec<D>& b0, hn::Vec<D>& b1) {
        const hn::RebindToSigned<D> di;
        const int step = static_cast<int>(hn::Lanes(d));
        if constexpr (hn::MaxLanes(D()) > 1) {
            const int start = hn::GetLane(i0) - kBack;
            const auto rel = hn::Sub(i0, hn::Set(di, start));
            if (start >= 0 && start + 2 * step + 1 <= v.length &&
                hn::AllFalse(di, hn::Or(hn::Gt(hn::Zero(di), rel),
                                        hn::Gt(rel, hn::Set(di, 2 * step - 1))))) {
                windowPairs(d, v.buffer + start, rel, b0, b1);
                return;
            }
        }
        auto i1 = hn::Add(i0, hn::Set(di, 1));
        i1 = hn::IfThenZeroElse(hn::Gt(i1, hn::Set(di, v.length - 1)), i1);
        b0 = hn::GatherIndex(d, v.buffer, i0);
        b1 = hn::GatherIndex(d, v.buffer, i1);
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
