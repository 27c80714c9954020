#pragma once

#include "dsp/CpuFeatures.h"

#include <cstdint>
#include <vector>

namespace Quavelle {

class QuavelleDSP;
struct ChorusScratch;
struct ChorusState;

// One implementation of the engine's two processing calls. All give the output of
// ChorusReference: the exact ones bit for bit, the fast ones within the last bits of their
// stepped sines and polynomials. They are given the engine (its parameters, glides and fade),
// its copy of the state and the scratch, which holds the signal state between calls.
struct ChorusRenderer {
    using StereoFunction = void (*)(QuavelleDSP&, ChorusState&, ChorusScratch&, const float* inL,
                                    const float* inR, float* outL, float* outR, int frames);
    using MonoFunction = void (*)(QuavelleDSP&, ChorusState&, ChorusScratch&, const float* in,
                                  float* outL, float* outR, int frames);

    const char* name = "";
    StereoFunction processStereo = nullptr;
    MonoFunction process = nullptr;
    bool exact = true; // gives ChorusReference's output bit for bit

    // The instruction sets this build has renderers for, best first, each with the processor
    // features it needs; the last, emulated 128-bit vectors, runs anywhere.
    struct Target {
        const char* name = "";
        std::uint32_t needs = 0; // CpuFeatures::maskOf(...)
        // Its fast renderer (named after the set, e.g. "avx2"), then its exact one ("avx2-exact").
        const ChorusRenderer* (*renderers)() = nullptr;
    };
    static const std::vector<Target>& targets();
    // The renderers of the targets this processor runs, best first, fast before exact.
    static const std::vector<ChorusRenderer>& all();
    // The fastest one this processor runs, chosen once.
    static const ChorusRenderer& fastest();
};

} // namespace Quavelle
