// A frame of the chunk on its own, for the frames a stretch has beyond its vectors: the voices
// side by side (a lane each), then the filters side by side, the values passing from one
// operation to the next in registers, in the operations of the frames side by side, so that a
// frame gives the same bits whichever way it is rendered. Compiled once per target.
#if defined(QUAVELLE_DSP_SINGLE_FRAME_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_SINGLE_FRAME_INL_H_
#undef QUAVELLE_DSP_SINGLE_FRAME_INL_H_
#else
#define QUAVELLE_DSP_SINGLE_FRAME_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusReference.h"
#include "dsp/ChorusScratch.h"
#include "dsp/ChorusState.h"
#include "dsp/vector/Filters-inl.h"
#include "dsp/vector/Mixing-inl.h"
#include "dsp/vector/Taps-inl.h"
#include "dsp/vector/VectorTypes-inl.h"

#include <hwy/highway.h>

#include <cstddef>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> struct SingleFrame {
    using Block = Mixing<Precision>;
    using Filters = FilterBank<Precision>;
    using Lines = ChorusScratch::Lines;

    // The chunk's frame on its own with its mixing, the caller's samples at the buffers.
    template <bool kStereo>
    HWY_INLINE static void run(ChorusScratch& s, int frame, const ChorusReference::Mixing& m,
                               const float* inL, const float* inR, float* outL, float* outR) {
        Lines& lines = s.lines;
        const D1 d;
        using V1 = hn::Vec<D1>;
        hn::Vec<hn::RebindToSigned<D4>> next;
        const auto wet = WetSignal::voicesFrame(lines, s, frame, hn::Set(D2(), m.spread), next);
        const V1 wetL = hn::Set(d, hn::GetLane(wet));
        const V1 wetR = hn::Set(d, hn::ExtractLane(wet, 1));
        const V1 xL = Block::guarded(d, hn::LoadU(d, inL));
        const V1 xR = kStereo ? Block::guarded(d, hn::LoadU(d, inR)) : hn::Zero(d);
        V4 in[Filters::kGroups];
        V4 out[Filters::kGroups];
        for (int g = 0; g < Filters::kGroups; ++g)
            in[g] = groupOf(g, xL, xR, wetL, wetR);
        Filters filters = Filters::from(s.filters);
        filters.frame(in, out);
        filters.tidy();
        filters.keep(s.filters);
        const V1 previousL = hn::Set(d, s.feedback[0]);
        const V1 previousR = hn::Set(d, s.feedback[1]);
        V1 dry[2];
        V1 feedback[2] = {previousL, previousR};
        for (int i = 0; i < kNumFilters; ++i) {
            const V1 y = laneOf(out[i / 4], i % 4);
            switch (kFilterRows[i].output) {
            case FilterSignal::kDryLeft:
                dry[0] = y;
                break;
            case FilterSignal::kDryRight:
                dry[1] = y;
                break;
            case FilterSignal::kFeedbackLeft:
                feedback[0] = y;
                break;
            default:
                feedback[1] = y;
                break;
            }
        }
        if constexpr (!kStereo)
            dry[1] = dry[0];

        const V1 fb = hn::Set(d, m.feedback);
        const V1 resume = hn::Set(d, m.resume);
        const auto delayInput = [&]<bool kResuming>() {
            if constexpr (kStereo)
                return Block::template delayInputStereo<kResuming>(d, dry[0], dry[1], previousL,
                                                                   previousR, fb, resume);
            else
                return Block::template delayInputMono<kResuming>(d, dry[0], previousL, previousR,
                                                                 fb, resume);
        };
        writeFrame(lines, next,
                   hn::GetLane(m.resume != 1.0f ? delayInput.template operator()<true>()
                                                : delayInput.template operator()<false>()));
        s.feedback[0] = hn::GetLane(feedback[0]);
        s.feedback[1] = hn::GetLane(feedback[1]);

        const V1 mix = hn::Set(d, m.mix);
        const V1 loudness = hn::Set(d, m.loudness);
        const V1 level = hn::Set(d, m.level);
        const V1 rawL = hn::LoadU(d, inL);
        const V1 rawR = hn::LoadU(d, inR);
        const auto output = [&]<bool kFading>() {
            hn::StoreU(Block::template output<kFading>(d, dry[0], wetL, mix, loudness, rawL, level),
                       d, outL);
            hn::StoreU(Block::template output<kFading>(d, dry[1], wetR, mix, loudness, rawR, level),
                       d, outR);
        };
        if (m.level != 1.0f)
            output.template operator()<true>();
        else
            output.template operator()<false>();
    }

private:
    // Group g of the filters' inputs in a single frame (kFilterRows), idle lanes on zeros.
    template <class V1> HWY_INLINE static V4 groupOf(int g, V1 xL, V1 xR, V1 wetL, V1 wetR) {
        const D4 d;
        V4 v = hn::Zero(d);
        constexpr auto kEachLane = std::make_index_sequence<4>{};
        const auto lane = [&]<std::size_t i>(std::integral_constant<std::size_t, i>) {
            const int row = 4 * g + static_cast<int>(i);
            if (row >= kNumFilters)
                return;
            V1 x = xL;
            switch (kFilterRows[row].input) {
            case FilterSignal::kInputLeft:
                break;
            case FilterSignal::kInputRight:
                x = xR;
                break;
            case FilterSignal::kWetLeft:
                x = wetL;
                break;
            default:
                x = wetR;
                break;
            }
            v = hn::InsertLane(v, i, hn::GetLane(x));
        };
        [&]<std::size_t... i>(std::index_sequence<i...>) {
            (lane(std::integral_constant<std::size_t, i>{}), ...);
        }
        (kEachLane);
        return v;
    }

    // Lane i of a group as a single frame's value.
    HWY_INLINE static hn::Vec<D1> laneOf(V4 v, int i) {
        switch (i) {
        case 0:
            return hn::Set(D1(), hn::ExtractLane(v, 0));
        case 1:
            return hn::Set(D1(), hn::ExtractLane(v, 1));
        case 2:
            return hn::Set(D1(), hn::ExtractLane(v, 2));
        default:
            return hn::Set(D1(), hn::ExtractLane(v, 3));
        }
    }

    // A frame's delay input into every line, and the write indices on to next.
    template <class VIndex>
    HWY_INLINE static void writeFrame(Lines& lines, VIndex next, float input) {
        for (int v = 0; v < kNumVoices; ++v)
            lines.buffer[v][lines.writeIndex[v]] = input;
        hn::StoreU(next, hn::RebindToSigned<D4>(), lines.writeIndex);
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
