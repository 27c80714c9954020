#pragma once

namespace Quavelle {

class QuavelleDSP;

// The chorus sample loop written step by step, one frame after the other, exactly in the
// order and precision the engine is defined by. It runs on a QuavelleDSP's state and is what
// the block renderer is checked and measured against; the engine also falls back to it when
// it is not prepared for block rendering.
class ChorusReference {
public:
    static void processStereo(QuavelleDSP& dsp, const float* inL, const float* inR, float* outL,
                              float* outR, int frames);
    static void process(QuavelleDSP& dsp, const float* in, float* outL, float* outR, int frames);
};

} // namespace Quavelle
