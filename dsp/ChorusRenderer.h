#pragma once

#include <vector>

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
    bool exact = true; // gives ChorusReference's output bit for bit

    // Block renderer in portable C++ with the platform's scalar sines; runs anywhere.
    static const ChorusRenderer& portable();
    // The vector block renderers this build has for the instruction sets this processor runs,
    // best first, two a set: one with stepped rotations for the sweep and drift sines and
    // polynomial pan sines (named after the set, e.g. "avx2"), then one with the platform's
    // scalar sines ("avx2-scalar-sines"), which is exact. Built on first use.
    static const std::vector<ChorusRenderer>& vectorRenderers();
    // The fastest one this processor runs, chosen once.
    static const ChorusRenderer& fastest();
};

} // namespace Quavelle
