#pragma once

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusOscillators.h"
#include "dsp/SineRecurrence.h"
#include "dsp/VoiceShape.h"

#include <cstddef>
#include <vector>

namespace Quavelle {

// Working arrays of the block renderer. The modulation (delays and pan gains) of a chunk of
// frames is computed ahead and used by as many calls as it lasts, so a short call does not pay
// for the modulation's set-up; what it was computed from is kept to tell whether the next call
// continues it. prepare() allocates (the engine calls it from setSampleRate); rendering only
// indexes. Arrays are reached through offsets, never stored pointers, so a copied engine works
// on its own copy.
struct ChorusScratch {
    static constexpr int kChunk = 256; // frames whose modulation is computed together at most
    // Modulation is computed for whole groups of this many frames, the widest vector's lanes.
    static constexpr int kGroup = 16;
    static_assert(kChunk % kGroup == 0);

    // Per frame of the chunk.
    float* delay(int voice) { return frameArray(voice); }
    float* gainL(int voice) { return frameArray(kNumVoices + voice); }
    float* gainR(int voice) { return frameArray(2 * kNumVoices + voice); }
    // Per frame of a stretch.
    float* wetL() { return frameArray(3 * kNumVoices); }
    float* wetR() { return frameArray(3 * kNumVoices + 1); }
    float* dryL() { return frameArray(3 * kNumVoices + 2); }
    float* dryR() { return frameArray(3 * kNumVoices + 3); }
    // Feedback before each frame: index 0 holds the value from before the stretch.
    float* feedbackL() { return frameArray(3 * kNumVoices + 4); }
    float* feedbackR() { return frameArray(3 * kNumVoices + 5); }
    float* delayInput() { return frameArray(3 * kNumVoices + 6); }
    // Frame-major rows: the unit sweep and drift values of the voices at each frame, and the
    // oscillators' phases before each frame and after the last.
    float* sweepRows() { return storage.data() + kFrameArrays * kStride; }
    float* driftRows() { return sweepRows() + kRowsLength; }
    float* phaseRows() { return driftRows() + kRowsLength; }

    bool prepared() const { return !storage.empty(); }
    void prepare() {
        storage.assign(kFrameArrays * kStride + 2 * kRowsLength + kPhaseRowsLength, 0.0f);
        restart();
    }

    // Forgets the chunk and the recurrence, so the next call computes its own.
    void restart() {
        recurrence = {};
        next = 0;
        available = 0;
    }

    std::vector<float> storage;
    SineRecurrence recurrence; // for renderers that step the sweep and drift sines

    // The chunk's frames next .. available - 1 are still to be used; they continue the engine
    // only while its oscillators and voices are still the ones below.
    int next = 0;
    int available = 0;
    float smallestDelay = 0.0f; // over the whole chunk
    float delayStep = 0.0f;     // at least the most any delay moves from one frame to the next
    float increment[kNumOscillators] = {};
    float offset[kNumOscillators] = {};
    VoiceShape shape[kNumVoices] = {};

    // The loudness factor of the last mix a call used.
    struct Loudness {
        bool valid = false;
        float mix = 0.0f;
        float loudness = 0.0f;
    } loudness;

private:
    static constexpr int kFrameArrays = 3 * kNumVoices + 7;
    // Room for the feedback's extra slot and for passes reading a vector past the end.
    static constexpr std::size_t kStride = kChunk + 2 * kGroup;
    static constexpr std::size_t kRowsLength = kNumVoices * (kChunk + kGroup);
    static constexpr std::size_t kPhaseRowsLength = kNumOscillators * (kChunk + 1 + kGroup);

    float* frameArray(int array) {
        return storage.data() + static_cast<std::size_t>(array) * kStride;
    }
};

} // namespace Quavelle
