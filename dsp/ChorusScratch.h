#pragma once

#include "dsp/Biquad.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusOscillators.h"
#include "dsp/ChorusState.h"
#include "dsp/SineRecurrence.h"
#include "dsp/VoiceShape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quavelle {

// Working arrays of the renderers and the chunk they keep between calls (the words are
// QuavelleDSP.h's). prepare() allocates (the engine calls it from setSampleRate); rendering only
// indexes. Arrays are reached through offsets, never stored pointers, so a copied engine works
// on its own copy.
struct ChorusScratch {
    static constexpr int kChunk = 256; // frames whose modulation is computed together at most
    // A chunk is whole knots long; a knot is also the widest vector's lanes.
    static constexpr int kKnot = 16;
    static_assert(kChunk % kKnot == 0);
    // Knots one beyond a whole chunk's, with room for a whole vector read past them.
    static constexpr int kKnots = kChunk / kKnot + kKnot;

    // Per frame of the chunk: every voice's delay and pan gains, each voice's array kStride
    // floats after the one before it.
    float* delay(int voice) { return frameArray(voice); }
    float* gainL(int voice) { return frameArray(kNumVoices + voice); }
    float* gainR(int voice) { return frameArray(2 * kNumVoices + voice); }
    // Per frame of a stretch: the input guarded, the wet and dry signals, the delay input and
    // the feedback memory before each frame (index 0: from before the stretch).
    float* inputL() { return frameArray(kStretchArrays); }
    float* inputR() { return frameArray(kStretchArrays + 1); }
    float* wetL() { return frameArray(kStretchArrays + 2); }
    float* wetR() { return frameArray(kStretchArrays + 3); }
    float* dryL() { return frameArray(kStretchArrays + 4); }
    float* dryR() { return frameArray(kStretchArrays + 5); }
    float* feedbackL() { return frameArray(kStretchArrays + 6); }
    float* feedbackR() { return frameArray(kStretchArrays + 7); }
    float* delayInput() { return frameArray(kStretchArrays + 8); }
    // Per frame of a call's frames within the chunk, for what glides.
    enum Mixing : int { kMix, kLoudness, kSpread, kFeedback, kLevel, kResume, kMixingArrays };
    float* mixing(Mixing which) { return frameArray(kFirstMixingArray + which); }
    // Frame-major rows: the unit sweep values of the voices at each frame, the drift values at
    // each frame (or knot), and the oscillators' phases before each frame and after the last.
    float* sweepRows() { return storage.data() + kFrameArrays * kStride; }
    float* driftRows() { return sweepRows() + kRowsLength; }
    float* phaseRows() { return driftRows() + kRowsLength; }
    const float* phaseRows() const {
        return storage.data() + kFrameArrays * kStride + 2 * kRowsLength;
    }

    bool prepared() const { return !storage.empty(); }
    void prepare() {
        storage.assign(kFrameArrays * kStride + 2 * kRowsLength + kPhaseRowsLength, 0.0f);
        restart();
    }

    // Forgets the chunk and the recurrence, so the next call computes its own; the engine hands
    // the state back first.
    void restart() {
        recurrence = {};
        filters.key = -1;
        holdsState = false;
        next = 0;
        available = 0;
    }

    // The signal state as the renderer holds it into the engine's copy.
    void handBack(ChorusState& state) const {
        const float* const phase = phaseRows() + kNumOscillators * next;
        for (int v = 0; v < kNumVoices; ++v) {
            ChorusVoice& voice = state.voices[v];
            voice.delay.writeIndex = static_cast<std::uint64_t>(lines.writeIndex[v]);
            voice.lfo.phase = phase[sweepLane(v)];
            voice.drift.phase = phase[driftLane(v)];
        }
        for (int i = 0; i < kNumFilters; ++i) {
            if (!filters.stereo && kFilterRows[i].stereoOnly)
                continue; // stood idle: the engine's copy is its state
            Biquad& f = state.*kFilterRows[i].filter;
            f.z1 = filters.lanes[kZ1][i];
            f.z2 = filters.lanes[kZ2][i];
        }
        state.feedbackL = feedback[0];
        state.feedbackR = feedback[1];
    }

    // Whether the renderer holds the signal state: its write indices, the phases at the chunk's
    // next frame, its filter lanes and feedback memory are the truth, and the engine's copy of
    // them has fallen behind. The rest of the engine's state it only reads: the lines' samples
    // (which it writes in place) and the settings.
    bool holdsState = false;

    std::vector<float> storage;
    SineRecurrence recurrence; // for renderers that step the sweep and drift sines

    // The chunk's frames next .. available - 1 are still to be used, for as long as the
    // increments, offsets, shapes and depth and random glides are the ones below. While the
    // state is held, phaseRows' row next holds the oscillators' phases, even where no frames
    // are left (the row after the last, or row 0 of a chunk still to be computed).
    int next = 0;
    int available = 0;
    bool knotted = false; // the drift rows hold a value a knot
    int stretch = 0; // the frames of the chunk's stretches: its smallest delay's, less a margin
    float delayStep = 0.0f; // at least the most any delay moves from one frame to the next
    // The oscillators' increments and offsets, each voice's shape and its line's length.
    ChorusOscillators oscillators;
    VoiceShape shape[kNumVoices] = {};
    int length[kNumVoices] = {};
    std::uint64_t glides = 0; // ChorusGlides::version

    // The filters in lanes, where the renderers work on them: b0, the input weights u1 and u2,
    // a1, a2, z1, z2; whether the stereo-only ones run; and the renderer's key for them.
    enum FilterLane : int { kB0, kU1, kU2, kA1, kA2, kZ1, kZ2, kFilterLanes };
    struct Filters {
        static constexpr int kLanes = (kNumFilters + 3) / 4 * 4;
        double lanes[kFilterLanes][kLanes] = {};
        bool stereo = false;
        int key = -1; // none yet
    } filters;

    // The delay lines: the engine's buffers (taken afresh every call, so that a copied engine
    // writes its own), their lengths and the slots the next frame writes.
    struct Lines {
        float* buffer[kNumVoices] = {};
        int length[kNumVoices] = {};
        int writeIndex[kNumVoices] = {};
        bool inStep = false; // all of one length and at one index, as the engine keeps them
    } lines;

    float feedback[2] = {}; // the feedback memory, left and right

    // The loudness factor of the last mix a call held.
    struct Loudness {
        bool valid = false;
        float mix = 0.0f;
        float loudness = 0.0f;
    } loudness;

    // Room for the feedback's extra slot and for passes reading a vector past the end.
    static constexpr std::size_t kStride = kChunk + 2 * kKnot;

private:
    static constexpr int kStretchArrays = 3 * kNumVoices;
    static constexpr int kFirstMixingArray = kStretchArrays + 9;
    static constexpr int kFrameArrays = kFirstMixingArray + kMixingArrays;
    static constexpr std::size_t kRowsLength = kNumVoices * (kChunk + kKnot);
    static constexpr std::size_t kPhaseRowsLength = kNumOscillators * (kChunk + 1 + kKnot);

    float* frameArray(int array) {
        return storage.data() + static_cast<std::size_t>(array) * kStride;
    }
};

} // namespace Quavelle
