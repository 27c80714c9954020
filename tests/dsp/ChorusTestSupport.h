#pragma once

#include "dsp/ChorusConstants.h"
#include "dsp/ChorusReference.h"
#include "dsp/ChorusRenderer.h"
#include "dsp/EngineParameters.h"
#include "dsp/QuavelleDSP.h"
#include "tests/support/TestSignal.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Quavelle::Test {

// One value a parameter of the table, in ID order, at the table's defaults.
struct Params {
    float rate = kParamInfos[kParamRate].defaultValue;
    float depth = kParamInfos[kParamDepth].defaultValue;
    float random = kParamInfos[kParamRandom].defaultValue;
    float mix = kParamInfos[kParamMix].defaultValue;
    float spread = kParamInfos[kParamSpread].defaultValue;
    float feedback = kParamInfos[kParamFeedback].defaultValue;
    bool advanced = kParamInfos[kParamAdvanced].defaultValue > 0.5f;

    float value(std::uint32_t id) const {
        const float values[] = {rate, depth, random, mix, spread, feedback, advanced ? 1.0f : 0.0f};
        static_assert(std::size(values) == kParamCount, "a field a parameter of the table");
        return values[id];
    }
};

// Stores the parameters the way the formats do before a render.
inline void applyParams(QuavelleDSP& dsp, const Params& p) {
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        storeEngineParameter(dsp, id, p.value(id));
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
    return partialsWithNoise(static_cast<std::size_t>(frames),
                             {{0.4, (220.0 + 3 * channel) / 48000.0}, {0.2, 1375.0 / 48000.0}},
                             0.025, 0x9e3779b9u + static_cast<std::uint32_t>(channel));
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

// One way of running the engine: the literal per-sample loop (renderer null) or a renderer.
// exact: it gives the reference's output bit for bit.
struct RenderPath {
    std::string name;
    const ChorusRenderer* renderer = nullptr;
    bool exact = true;
};

// The reference and every renderer this build has and this processor runs, named for test
// names (letters, digits and underscores).
inline std::vector<RenderPath> everyRenderPath() {
    std::vector<RenderPath> paths{{"reference", nullptr, true}};
    for (const ChorusRenderer& r : ChorusRenderer::all()) {
        std::string name = r.name;
        std::replace(name.begin(), name.end(), '-', '_');
        paths.push_back({name, &r, r.exact});
    }
    return paths;
}

// The renderers alone, without the reference.
inline std::vector<RenderPath> everyRenderer() {
    std::vector<RenderPath> paths = everyRenderPath();
    paths.erase(paths.begin());
    return paths;
}

// One call of the path on the engine, stereo or mono (mono reads inL).
inline void renderBlock(QuavelleDSP& dsp, const RenderPath& path, bool stereo, const float* inL,
                        const float* inR, float* outL, float* outR, int frames) {
    if (path.renderer == nullptr) {
        if (stereo)
            ChorusReference::processStereo(dsp, inL, inR, outL, outR, frames);
        else
            ChorusReference::process(dsp, inL, outL, outR, frames);
        return;
    }
    dsp.setRenderer(*path.renderer);
    if (stereo)
        dsp.processStereo(inL, inR, outL, outR, frames);
    else
        dsp.process(inL, outL, outR, frames);
}

// The whole input through the path in blocks of blockSize frames.
inline Stereo renderInBlocks(QuavelleDSP& dsp, const RenderPath& path, bool stereo,
                             const std::vector<float>& inL, const std::vector<float>& inR,
                             int blockSize) {
    Stereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    const int frames = static_cast<int>(inL.size());
    for (int i = 0; i < frames; i += blockSize)
        renderBlock(dsp, path, stereo, inL.data() + i, inR.data() + i, out.left.data() + i,
                    out.right.data() + i, std::min(blockSize, frames - i));
    return out;
}

} // namespace Quavelle::Test
