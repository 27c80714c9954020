#pragma once

#include "dsp/QuavelleDSP.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Quavelle::Test {

struct Params {
    float rate = 1.0f;
    float depth = 0.5f;
    float random = 0.5f;
    float mix = 0.5f;
    float spread = 0.5f;
    float feedback = 0.0f;
    bool advanced = false;
};

// Stores the parameters the way the effect component does before a render.
inline void applyParams(QuavelleDSP& dsp, const Params& p) {
    dsp.rate = p.rate;
    dsp.depth = p.depth;
    dsp.random = p.random;
    dsp.mix = p.mix;
    dsp.spread = p.spread;
    dsp.feedback = p.feedback;
    dsp.advanced = p.advanced;
    dsp.updateParameters();
}

// An engine prepared the way the effect component prepares it.
inline QuavelleDSP preparedEngine(double sampleRate, const Params& p = {}) {
    QuavelleDSP dsp;
    applyParams(dsp, p);
    dsp.setSampleRate(sampleRate);
    dsp.clearState();
    return dsp;
}

// Deterministic test material: two detuned tones plus a little noise, different per channel.
inline std::vector<float> material(int frames, int channel) {
    std::vector<float> out(frames);
    std::uint32_t state = 0x9e3779b9u + static_cast<std::uint32_t>(channel);
    for (int i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) * 0x1p-24f - 0.5f;
        const double t = i / 48000.0;
        out[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * (220.0 + 3 * channel) * t) +
                                    0.2 * std::sin(2 * M_PI * 1375.0 * t)) +
                 0.05f * noise;
    }
    return out;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

inline Stereo runStereo(QuavelleDSP& dsp, const std::vector<float>& inL,
                        const std::vector<float>& inR) {
    Stereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    dsp.processStereo(inL.data(), inR.data(), out.left.data(), out.right.data(),
                      static_cast<int>(inL.size()));
    return out;
}

inline Stereo runMono(QuavelleDSP& dsp, const std::vector<float>& in) {
    Stereo out{std::vector<float>(in.size()), std::vector<float>(in.size())};
    dsp.process(in.data(), out.left.data(), out.right.data(), static_cast<int>(in.size()));
    return out;
}

} // namespace Quavelle::Test
