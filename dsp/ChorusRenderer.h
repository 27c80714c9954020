#pragma once

namespace Quavelle {

class QuavelleDSP;
struct ChorusScratch;

// One implementation of the engine's two processing calls. All give the output of
// ChorusReference: exactly where they use the platform's scalar sine routines, within the last
// bits of the sines where they use vector ones or step them.
struct ChorusRenderer {
    using StereoFunction = void (*)(QuavelleDSP&, ChorusScratch&, const float* inL,
                                    const float* inR, float* outL, float* outR, int frames);
    using MonoFunction = void (*)(QuavelleDSP&, ChorusScratch&, const float* in, float* outL,
                                  float* outR, int frames);

    const char* name = "";
    StereoFunction processStereo = nullptr;
    MonoFunction process = nullptr;

    // Block renderer in portable C++ with the platform's scalar sines; runs anywhere.
    static const ChorusRenderer& portable();
    // Block renderer in AVX2 with the C library's scalar sines, or (vectorMath) with stepped
    // rotations for the sweep and drift sines and polynomial pan sines (the library's vector
    // sines where they do not apply); null where the build or the processor has no AVX2 and FMA.
    static const ChorusRenderer* avx2(bool vectorMath);
    // The fastest one this processor runs, chosen once.
    static const ChorusRenderer& fastest();
};

} // namespace Quavelle
