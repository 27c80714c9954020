#pragma once

namespace Quavelle {

// What a voice's delays depend on besides its sweep and its depth glide.
struct VoiceShape {
    double samplesPerMs = 0.0; // the delay line's sampleRate x kSecondsPerMs
    float baseDelayMs = 0.0f;
    float maxDelay = 0.0f; // buffer length - 2
};

} // namespace Quavelle
