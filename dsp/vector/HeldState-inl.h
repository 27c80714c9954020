// What a processing call takes from the engine: where the engine has had the signal state back
// (QuavelleDSP::state), the scratch takes it again, the lines, the filters in the call's mode and
// the feedback memory, and its chunk goes on where the oscillators are where it left them.
// Compiled once per target.
#if defined(QUAVELLE_DSP_HELD_STATE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUAVELLE_DSP_HELD_STATE_INL_H_
#undef QUAVELLE_DSP_HELD_STATE_INL_H_
#else
#define QUAVELLE_DSP_HELD_STATE_INL_H_
#endif

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusScratch.h"
#include "dsp/ChorusState.h"
#include "dsp/QuavelleDSP.h"
#include "dsp/vector/Filters-inl.h"

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace Quavelle {
namespace HWY_NAMESPACE {

template <class Precision> struct HeldState {
    using Filters = FilterBank<Precision>;
    using Lines = ChorusScratch::Lines;
    // Write indices and read positions must be exact in single precision and in int, and whole
    // positions below 2^23 for the taps' conversions (lines of up to 170 seconds).
    static constexpr std::size_t kMaxLength = std::size_t{1} << 23;

    // The engine's state into the scratch, which holds it from then on: the lines, the filters
    // in this mode and the feedback memory; the chunk goes on where the oscillators and their
    // increments are the ones it left, else starts again from them. False, holding nothing,
    // where the lines are not ones the renderer works with.
    template <bool kStereo>
    static bool take(QuavelleDSP& dsp, ChorusState& state, ChorusScratch& s) {
        dsp.state(); // back from the other mode first
        if (!takeLines(state, s))
            return false;
        if (!continues(state, s))
            startFrom(state, s);
        holdSignal<kStereo>(state, s);
        return true;
    }

    // The filters and the feedback memory from the engine's copy, and the state held.
    template <bool kStereo> static void holdSignal(const ChorusState& state, ChorusScratch& s) {
        Filters::template take<kStereo>(state, s.filters);
        s.feedback[0] = state.feedbackL;
        s.feedback[1] = state.feedbackR;
        s.holdsState = true;
    }

    // The engine's lines into the scratch's record, where the renderer works with them. Lines
    // of other lengths than the chunk's end it.
    static bool takeLines(const ChorusState& state, ChorusScratch& s) {
        Lines& lines = s.lines;
        if (!s.prepared())
            return false;
        bool inStep = true;
        bool sameLengths = true;
        for (int v = 0; v < kNumVoices; ++v) {
            const DelayLine& line = state.voices[v].delay;
            const std::size_t length = line.buffer.size();
            if (length < kDelayGuardSamples || length > kMaxLength || line.writeIndex >= length)
                return false;
            lines.buffer[v] = const_cast<float*>(line.buffer.data());
            lines.length[v] = static_cast<int>(length);
            lines.writeIndex[v] = static_cast<int>(line.writeIndex);
            inStep = inStep && lines.length[v] == lines.length[0] &&
                     lines.writeIndex[v] == lines.writeIndex[0];
            sameLengths = sameLengths && lines.length[v] == s.length[v];
        }
        lines.inStep = inStep;
        if (!sameLengths)
            s.available = 0;
        return true;
    }

private:
    static std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

    // Whether the chunk goes on from where the engine's oscillators are: their phases at its
    // next frame, and their increments. The phase offsets never change, and the voices' shapes
    // only with the sample rate, which restarts the scratch, or with the lines' lengths
    // (takeLines).
    static bool continues(const ChorusState& state, const ChorusScratch& s) {
        if (s.available == 0)
            return false;
        const float* const phase = s.phaseRows() + kNumOscillators * s.next;
        const ChorusOscillators& key = s.oscillators;
        std::uint32_t differ = 0;
        for (int v = 0; v < kNumVoices; ++v) {
            const ChorusVoice& voice = state.voices[v];
            differ |= bitsOf(voice.lfo.phase) ^ bitsOf(phase[sweepLane(v)]);
            differ |= bitsOf(voice.drift.phase) ^ bitsOf(phase[driftLane(v)]);
            differ |= bitsOf(voice.lfo.increment) ^ bitsOf(key.increment[sweepLane(v)]);
            differ |= bitsOf(voice.drift.increment) ^ bitsOf(key.increment[driftLane(v)]);
        }
        return differ == 0;
    }

    // No chunk, the oscillators where the engine has them: in the scratch's record and in the
    // phase row the next chunk starts from.
    static void startFrom(const ChorusState& state, ChorusScratch& s) {
        ChorusOscillators& osc = s.oscillators;
        for (int v = 0; v < kNumVoices; ++v) {
            const ChorusVoice& voice = state.voices[v];
            for (const auto& [lane, lfo] :
                 {std::pair{sweepLane(v), &voice.lfo}, std::pair{driftLane(v), &voice.drift}}) {
                osc.phase[lane] = lfo->phase;
                osc.increment[lane] = lfo->increment;
                osc.offset[lane] = lfo->phaseOffset;
            }
        }
        std::copy_n(osc.phase, kNumOscillators, s.phaseRows());
        s.next = 0;
        s.available = 0;
    }
};

} // namespace HWY_NAMESPACE
} // namespace Quavelle
HWY_AFTER_NAMESPACE();

#endif
