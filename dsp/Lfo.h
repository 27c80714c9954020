#pragma once

namespace Quavelle {

// Phase accumulator of a sine oscillator; the sine itself is evaluated by the sample loop.
struct Lfo {
    double sampleRate = 44100.0;
    float rateHz = 1.0f;
    float phase = 0.0f;       // cycles, kept in 0..1
    float phaseOffset = 0.0f; // cycles, fixed at construction
    float increment = 0.0f;   // cycles per sample

    // Returns the phase before the step, then moves on by one sample with one wrap-around.
    float advance() {
        const float previous = phase;
        const float next = previous + increment;
        phase = next < 1.0f ? next : next - 1.0f;
        return previous;
    }
};

} // namespace Quavelle
