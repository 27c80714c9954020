#pragma once

#include "dsp/ChorusConstants.h"

namespace Quavelle {

class QuavelleDSP;
struct ChorusState;

// The chorus sample loop written step by step, one frame after the other, exactly in the
// order and precision the engine is defined by, glides and bypass fade included. It runs on a
// QuavelleDSP's state (taken from its renderer) and is what the renderers are checked and measured
// against; they also run its frames where they cannot work on many at once (an engine not prepared
// for them, delays of a few samples).
class ChorusReference {
public:
    static void processStereo(QuavelleDSP& dsp, const float* inL, const float* inR, float* outL,
                              float* outR, int frames);
    static void process(QuavelleDSP& dsp, const float* in, float* outL, float* outR, int frames);

    // Where a voice reads in a frame and how it pans.
    struct VoiceTap {
        float delaySamples = 1.0f;
        float gainL = 0.0f;
        float gainR = 0.0f;
    };

    // What a frame takes from the glides and the bypass fade.
    struct Mixing {
        float mix = 0.0f;
        float loudness = 0.0f; // sin(pi mix) x kLoudnessBump
        float spread = 0.0f;
        float feedback = 0.0f;
        float level = 1.0f;  // of the processed output against the input
        float resume = 1.0f; // of the delay input
    };

    // One frame from its voices' taps and its mixing: the high-passes, the delay input written
    // into every line, the taps read, spread and fed back through the low-passes, and the mix.
    // kStereo false reads inL alone and gives both outputs.
    template <bool kStereo>
    static void frame(ChorusState& state, const VoiceTap (&taps)[kNumVoices], const Mixing& m,
                      float inL, float inR, float& outL, float& outR);
};

} // namespace Quavelle
