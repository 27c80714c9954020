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
#include "dsp/ChorusScratch.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

#include <cstddef>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

struct WetSignal {
    // One voice as the stretch reads it: writeIndex is the slot its first frame writes,
    // delayStep at least the most its delay moves from one frame to the next.
    struct Tap {
        const float* buffer = nullptr;
        int length = 0;
        float lengthF = 0.0f; // the length as a float
        int writeIndex = 0;
        const float* delay = nullptr;
        const float* gainL = nullptr;
        const float* gainR = nullptr;
        // The stretch's writes stay before the line's end, so no frame's write index wraps.
        bool inside = false;
        // Every whole vector's reads fall in its window inside the line, so none needs a check;
        // wrap is what they add to come round from before the line's start (0 where they
        // do not: the stretch's reads all wrap round or none does).
        bool windowed = false;
        float wrap = 0.0f;
    };

    // The voices of a stretch: their lines as they stand, their modulation from the stretch's
    // first frame (voice 0's arrays, each voice's kStride on from the one before), and what
    // the checks found, a lane a voice. A voice's Tap is made where it is read, so the stretch
    // builds no record a voice.
    struct Taps {
        const ChorusScratch::Lines& lines;
        const float* delay;
        const float* gainL;
        const float* gainR;
        alignas(16) float lengthF[kNumVoices];
        alignas(16) int inside[kNumVoices];   // all bits set where inside
        alignas(16) int windowed[kNumVoices]; // all bits set where windowed
        alignas(16) float wrap[kNumVoices];

        Tap operator[](int voice) const {
            const std::size_t at = static_cast<std::size_t>(voice) * ChorusScratch::kStride;
            return {
                lines.buffer[voice],  lines.length[voice], lengthF[voice], lines.writeIndex[voice],
                delay + at,           gainL + at,          gainR + at,     inside[voice] != 0,
                windowed[voice] != 0, wrap[voice]};
        }
    };

    // A group's read positions advance by about one slot a frame and stay within a slot or two
    // of consecutive slots however fast the delay sweeps, so they lie in a window of two
    // vectors' slots starting just before the first: each lane is picked from the window, at
    // the same cost for slow and fast sweeps alike.
    static constexpr int kBack = hn::MaxLanes(DF()) >= 8 ? 2 : 1;

    // The frames the wet pass computes for count: whole vectors, past count into the arrays'
    // room, as every read it makes stays inside the line whatever the delay.
    static int whole(int count) {
        const int step = static_cast<int>(hn::Lanes(DF()));
        return (count + step - 1) & -step; // lanes come in powers of two
    }

    // The voices' taps for count frames from the chunk's frame first, whose checks run side by
    // side (a lane a voice: a scalar voice at a time costs a short stretch more than its
    // reads); real: the frames from first on that hold the modulation of frames to come, whose
    // read positions the windows can count on.
    static Taps taps(const ChorusScratch::Lines& lines, ChorusScratch& s, int first, int count,
                     int real) {
        const D4 d;
        const hn::RebindToSigned<D4> di;
        const auto length = hn::LoadU(di, lines.length);
        const auto lengthF = hn::ConvertTo(d, length);
        const auto writeIndex = hn::LoadU(di, lines.writeIndex);
        const auto inside = hn::Lt(hn::Add(writeIndex, hn::Set(di, whole(count))), length);
        auto windowed = hn::FirstN(d, 0);
        auto round = hn::FirstN(d, 0);
        if (whole(count) <= real && s.delayStep <= 0.5f) {
            const auto lead = hn::Sub(hn::ConvertTo(d, hn::Add(writeIndex, hn::Set(di, 1))),
                                      eachVoice(d, s.delay(0) + first));
            const auto inWindows = hn::And(readsInWindows(d, writeIndex, length, lead, count),
                                           hn::RebindMask(d, inside));
            round = hn::AndNot(inWindows, hn::And(readsRoundInWindows(d, lengthF, lead, count),
                                                  hn::RebindMask(d, inside)));
            windowed = hn::Or(inWindows, round);
        }
        Taps t{lines, s.delay(0) + first, s.gainL(0) + first, s.gainR(0) + first, {}, {}, {}, {}};
        hn::Store(lengthF, d, t.lengthF);
        hn::Store(hn::VecFromMask(di, inside), di, t.inside);
        hn::Store(hn::BitCast(di, hn::VecFromMask(d, windowed)), di, t.windowed);
        hn::Store(hn::IfThenElseZero(round, lengthF), d, t.wrap);
        return t;
    }

    // wetL, wetR for count frames (and on to whole vectors) of the voices' taps, spread by
    // spread, whose runs have room for them too.
    static void run(const Taps& voices, const ParamRun& spread, float* wetL, float* wetR,
                    int count) {
        const DF df;
        const int step = static_cast<int>(hn::Lanes(df));
        for (int n = 0; n < count; n += step)
            frames(df, voices, n, spread, wetL, wetR);
    }

private:
    // A group's read positions start at least the first one's less a slot and grow by 1 +- the
    // delay step a frame, and positions never pass the write index. Where the delay moves by
    // at most half a slot a frame (any sweep in range: a fifth of a slot at most) they stay in
    // the window; where the stretch's first read (lead behind the write index) is at least the
    // window's lead past the line's start, and its last writes are a window short of its end,
    // every window lies inside. A lane a voice.
    static hn::Mask<D4> readsInWindows(D4 d, hn::Vec<hn::RebindToSigned<D4>> writeIndex,
                                       hn::Vec<hn::RebindToSigned<D4>> length, V4 lead, int count) {
        const hn::RebindToSigned<D4> di;
        const int step = static_cast<int>(hn::Lanes(DF()));
        // The last write's index plus 2 step + 2 at most the length.
        const auto lastWrite = hn::Add(writeIndex, hn::Set(di, whole(count) + 2 * step + 1));
        return hn::And(hn::Ge(lead, hn::Set(d, static_cast<float>(kBack + 2))),
                       hn::RebindMask(d, hn::Lt(lastWrite, length)));
    }

    // The same for a stretch whose reads all lie before the line's start and come round to its
    // end: the first at the window's lead past the start, the last (a slot and a half on a
    // frame at most) with a window's room before the line's end.
    static hn::Mask<D4> readsRoundInWindows(D4 d, V4 lengthF, V4 lead, int count) {
        const int step = static_cast<int>(hn::Lanes(DF()));
        const auto first = hn::Add(lead, lengthF);
        const auto last =
            hn::Add(hn::Add(first, hn::Set(d, 1.5f * static_cast<float>(whole(count)))),
                    hn::Set(d, static_cast<float>(2 * step + 2)));
        return hn::And(hn::Ge(first, hn::Set(d, static_cast<float>(kBack + 2))),
                       hn::Le(last, lengthF));
    }

    template <class D>
    HWY_INLINE static void frames(D d, const Taps& voices, int n, const ParamRun& spread,
                                  float* wetL, float* wetR) {
        using V = hn::Vec<D>;
        V sumL = hn::Zero(d);
        V sumR = hn::Zero(d);
#pragma GCC unroll 4
        for (int voice = 0; voice < kNumVoices; ++voice) {
            const Tap v = voices[voice];
            V tap;
            if constexpr (hn::MaxLanes(D()) > 1)
                tap = v.windowed ? windowedTap(d, v, n) : checkedTap(d, v, n);
            else
                tap = checkedTap(d, v, n);
            sumL = hn::Add(sumL, hn::Mul(hn::LoadU(d, v.gainL + n), tap));
            sumR = hn::Add(sumR, hn::Mul(hn::LoadU(d, v.gainR + n), tap));
        }
        spreadInto(d, sumL, sumR, spread.at(d, n), wetL + n, wetR + n);
    }

    // The summed taps scaled and spread.
    template <class D>
    HWY_INLINE static void spreadWet(D d, hn::Vec<D> sumL, hn::Vec<D> sumR, hn::Vec<D> spread,
                                     hn::Vec<D>& wetL, hn::Vec<D>& wetR) {
        const auto wL = hn::Mul(sumL, hn::Set(d, kWetScale));
        const auto wR = hn::Mul(sumR, hn::Set(d, kWetScale));
        const auto mid = hn::Mul(hn::Add(wL, wR), hn::Set(d, 0.5f));
        wetL = hn::Add(mid, hn::Mul(hn::Sub(wL, mid), spread));
        wetR = hn::Add(mid, hn::Mul(hn::Sub(wR, mid), spread));
    }

    template <class D>
    HWY_INLINE static void spreadInto(D d, hn::Vec<D> sumL, hn::Vec<D> sumR, hn::Vec<D> spread,
                                      float* wetL, float* wetR) {
        hn::Vec<D> l;
        hn::Vec<D> r;
        spreadWet(d, sumL, sumR, spread, l, r);
        hn::StoreU(l, d, wetL);
        hn::StoreU(r, d, wetR);
    }

    // The tap at read position r: linear interpolation between the slot r falls in and the
    // next, whose samples b0 and b1 are given.
    template <class D>
    HWY_INLINE static hn::Vec<D> interpolated(hn::Vec<D> r, hn::Vec<D> whole, hn::Vec<D> b0,
                                              hn::Vec<D> b1) {
        return hn::Add(b0, hn::Mul(hn::Sub(r, whole), hn::Sub(b1, b0)));
    }

    // The read position delay behind the write position w in a line of the length: positions
    // before the line's start wrap round, and one that rounds up to the length reads slot 0.
    // No position at or past the start reaches the length.
    template <class D>
    HWY_INLINE static hn::Vec<D> position(D d, hn::Vec<D> w, hn::Vec<D> delay, hn::Vec<D> length) {
        auto r = hn::Sub(w, delay);
        r = hn::Add(r, hn::IfThenElseZero(hn::Lt(r, hn::Zero(d)), length));
        return hn::IfThenElseZero(hn::Lt(r, length), r);
    }

public:
    // One frame of the chunk on its own, the voices side by side (a lane each), as the lines
    // stand (their write indices the slots it writes): the same operations as the frames side
    // by side, the voices' products summed in their order. Returns the wet signals in lanes
    // 0 (left) and 1 (right); after it, next holds the write indices of the frame after.
    static hn::Vec<D2> voicesFrame(const ChorusScratch::Lines& lines, ChorusScratch& s, int frame,
                                   hn::Vec<D2> spread, hn::Vec<hn::RebindToSigned<D4>>& next) {
        const D4 d;
        const hn::RebindToSigned<D4> di;
        const auto length = hn::LoadU(di, lines.length);
        next = hn::Add(hn::LoadU(di, lines.writeIndex), hn::Set(di, 1));
        next = hn::IfThenZeroElse(hn::Eq(next, length), next);
        const auto r = position(d, hn::ConvertTo(d, next), eachVoice(d, s.delay(0) + frame),
                                hn::ConvertTo(d, length));
        const auto whole = hn::Trunc(r);
        const auto i0 = wholeToInt(d, whole);
        auto i1 = hn::Add(i0, hn::Set(di, 1));
        i1 = hn::IfThenElseZero(hn::Lt(i1, length), i1);
        V4 b0;
        V4 b1;
        readEach(d, lines, i0, i1, b0, b1);
        const auto tap = interpolated<D4>(r, whole, b0, b1);
        const auto productL = hn::Mul(eachVoice(d, s.gainL(0) + frame), tap);
        const auto productR = hn::Mul(eachVoice(d, s.gainR(0) + frame), tap);
        // Left and right side by side, voice by voice: the sums one voice at a time.
        const D2 d2;
        const auto low = hn::InterleaveLower(d, productL, productR);
        const auto high = hn::InterleaveUpper(d, productL, productR);
        auto sum = hn::Add(hn::Zero(d2), hn::LowerHalf(d2, low));
        sum = hn::Add(sum, hn::UpperHalf(d2, low));
        sum = hn::Add(sum, hn::LowerHalf(d2, high));
        sum = hn::Add(sum, hn::UpperHalf(d2, high));
        const auto w = hn::Mul(sum, hn::Set(d2, kWetScale));
        const auto mid = hn::Mul(hn::Add(w, hn::Reverse(d2, w)), hn::Set(d2, 0.5f));
        return hn::Add(mid, hn::Mul(hn::Sub(w, mid), spread));
    }

private:
    // The integer of a whole float below 2^23, without a conversion's range fix-up: its bits
    // as the mantissa of 2^23 plus it.
    template <class D>
    HWY_INLINE static hn::Vec<hn::RebindToSigned<D>> wholeToInt(D d, hn::Vec<D> whole) {
        const hn::RebindToSigned<D> di;
        return hn::Sub(hn::BitCast(di, hn::Add(whole, hn::Set(d, 0x1p23f))),
                       hn::BitCast(di, hn::Set(d, 0x1p23f)));
    }

    // Each voice's value of a frame from its array, the first at first and each kStride on.
    HWY_INLINE static V4 eachVoice(D4 d, const float* first) {
        constexpr std::size_t kStride = ChorusScratch::kStride;
        V4 v = hn::Set(d, first[0]);
        v = hn::InsertLane(v, 1, first[kStride]);
        v = hn::InsertLane(v, 2, first[2 * kStride]);
        return hn::InsertLane(v, 3, first[3 * kStride]);
    }

    // Each voice's line at its lane's slots i0 and i1: where every i1 is the slot after i0,
    // both from one load of the pair.
    template <class VIndex>
    HWY_INLINE static void readEach(D4 d, const ChorusScratch::Lines& lines, VIndex i0, VIndex i1,
                                    V4& b0, V4& b1) {
        static_assert(kNumVoices == 4, "a voice a lane");
        const hn::RebindToSigned<D4> di;
        const int at[kNumVoices] = {hn::GetLane(i0), hn::ExtractLane(i0, 1), hn::ExtractLane(i0, 2),
                                    hn::ExtractLane(i0, 3)};
        if (HWY_LIKELY(hn::AllTrue(di, hn::Eq(i1, hn::Add(i0, hn::Set(di, 1)))))) {
            const hn::Repartition<double, D4> dd;
            const auto pair = [&](int v) {
                double bits;
                std::memcpy(&bits, lines.buffer[v] + at[v], sizeof(bits));
                return bits;
            };
            // b0 and b1 of voices 0 and 1, then of 2 and 3.
            const auto low = hn::BitCast(d, hn::InsertLane(hn::Set(dd, pair(0)), 1, pair(1)));
            const auto high = hn::BitCast(d, hn::InsertLane(hn::Set(dd, pair(2)), 1, pair(3)));
            b0 = hn::ConcatEven(d, high, low);
            b1 = hn::ConcatOdd(d, high, low);
            return;
        }
        const int after[kNumVoices] = {hn::GetLane(i1), hn::ExtractLane(i1, 1),
                                       hn::ExtractLane(i1, 2), hn::ExtractLane(i1, 3)};
        b0 = hn::Set(d, lines.buffer[0][at[0]]);
        b1 = hn::Set(d, lines.buffer[0][after[0]]);
        for (int v = 1; v < kNumVoices; ++v) {
            b0 = hn::InsertLane(b0, static_cast<std::size_t>(v), lines.buffer[v][at[v]]);
            b1 = hn::InsertLane(b1, static_cast<std::size_t>(v), lines.buffer[v][after[v]]);
        }
    }

    // The taps of frames n .. n + lanes - 1 where the reads need no checks.
    template <class D> HWY_INLINE static hn::Vec<D> windowedTap(D d, const Tap& v, int n) {
        const hn::RebindToSigned<D> di;
        const auto w = hn::ConvertTo(d, iotaFrom(di, v.writeIndex + 1 + n));
        // Come round from before the line's start as the checked reads do, or not at all.
        const auto r = hn::Add(hn::Sub(w, hn::LoadU(d, v.delay + n)), hn::Set(d, v.wrap));
        const auto whole = hn::Trunc(r);
        const auto i0 = wholeToInt(d, whole);
        const int start = hn::GetLane(i0) - kBack;
        hn::Vec<D> b0;
        hn::Vec<D> b1;
        windowPairs(d, v.buffer + start, hn::Sub(i0, hn::Set(di, start)), b0, b1);
        return interpolated<D>(r, whole, b0, b1);
    }

    // The same anywhere in the line and at any sweep speed.
    template <class D> HWY_INLINE static hn::Vec<D> checkedTap(D d, const Tap& v, int n) {
        const hn::RebindToSigned<D> di;
        // The write index after each frame's write; a stretch wraps at most once.
        auto wi = iotaFrom(di, v.writeIndex + 1 + n);
        if (!v.inside) {
            const auto length = hn::Set(di, v.length);
            wi = hn::IfThenElse(hn::Lt(wi, length), wi, hn::Sub(wi, length));
        }
        const auto r =
            position(d, hn::ConvertTo(d, wi), hn::LoadU(d, v.delay + n), hn::Set(d, v.lengthF));
        const auto whole = hn::Trunc(r);
        hn::Vec<D> b0;
        hn::Vec<D> b1;
        readPairs(d, v, wholeToInt(d, whole), b0, b1);
        return interpolated<D>(r, whole, b0, b1);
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
