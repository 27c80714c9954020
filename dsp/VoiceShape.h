#pragma once

namespace Quavelle {

// What a voice's delays and pan gains depend on besides its oscillators.
struct VoiceShape {
    double samplesPerMs = 0.0; // the delay line's sampleRate x kSecondsPerMs
    float baseDelayMs = 0.0f;
    float depth = 0.0f;
    float random = 0.0f;
    float maxDelay = 0.0f; // buffer length - 2
};

} // namespace Quavelle
