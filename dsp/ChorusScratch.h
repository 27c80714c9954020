#pragma once

#include "dsp/SineRecurrence.h"

#include <cstddef>
#include <vector>

namespace Quavelle {

// Working arrays of the block renderer for one chunk of frames. prepare() allocates (the
// engine calls it from setSampleRate); rendering only indexes. Arrays are reached through
// offsets, never stored pointers, so a copied engine works on its own copy.
struct ChorusScratch {
    static constexpr int kChunk = 256; // frames whose modulation is computed together
    static_assert(kChunk % 8 == 0, "vector passes run whole groups of eight");
    static constexpr int kOscillators = 8; // delay sweeps of voices 0-3, then pan drifts 0-3
    static constexpr int kVoices = 4;

    // Oscillator phase sums, for renderers that keep them in memory.
    float* phaseSums(int oscillator) { return at(oscillator); }
    float* delay(int voice) { return at(kOscillators + voice); }
    float* gainL(int voice) { return at(kOscillators + kVoices + voice); }
    float* gainR(int voice) { return at(kOscillators + 2 * kVoices + voice); }
    float* wetL() { return at(kOscillators + 3 * kVoices); }
    float* wetR() { return at(kOscillators + 3 * kVoices + 1); }
    float* dryL() { return at(kOscillators + 3 * kVoices + 2); }
    float* dryR() { return at(kOscillators + 3 * kVoices + 3); }
    // Feedback before each frame: index 0 holds the value from before the stretch.
    float* feedbackL() { return at(kOscillators + 3 * kVoices + 4); }
    float* feedbackR() { return at(kOscillators + 3 * kVoices + 5); }
    float* delayInput() { return at(kOscillators + 3 * kVoices + 6); }

    bool prepared() const { return !storage.empty(); }
    void prepare() {
        storage.assign(kArrays * kStride, 0.0f);
        recurrence = {};
    }

    std::vector<float> storage;
    SineRecurrence recurrence; // for renderers that step the sweep and drift sines

private:
    static constexpr int kArrays = kOscillators + 3 * kVoices + 7;
    // Room for the feedback's extra slot and for passes reading a vector past the end.
    static constexpr std::size_t kStride = kChunk + 8;

    float* at(int array) { return storage.data() + static_cast<std::size_t>(array) * kStride; }
};

} // namespace Quavelle
