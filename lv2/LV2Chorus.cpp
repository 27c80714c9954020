#include "lv2/LV2Chorus.h"

#include "dsp/EngineParameter.h"

#include <algorithm>
#include <bit>
#include <new>

namespace Quavelle::LV2 {

namespace {

// The parameters updateParameters derives the voices from; the others the engine reads as
// they are.
constexpr std::uint32_t kDerivingParams[] = {kParamRate, kParamDepth, kParamRandom};

} // namespace

std::unique_ptr<LV2Chorus> LV2Chorus::create(const PluginVariant& variant, double sampleRate) {
    // Written so that a NaN rate is refused too.
    if (!(sampleRate > 0 && sampleRate <= kMaxSampleRate))
        return nullptr;
    std::unique_ptr<LV2Chorus> chorus(new (std::nothrow) LV2Chorus(variant));
    if (!chorus)
        return nullptr;
    try {
        chorus->engine_.setSampleRate(sampleRate);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    chorus->engine_.clearState();
    return chorus;
}

LV2Chorus::LV2Chorus(const PluginVariant& variant) : variant_(variant) {}

void LV2Chorus::connectPort(std::uint32_t port, void* data) {
    if (port < kParamCount) {
        controls_[port] = static_cast<const float*>(data);
    } else if (port == kEnabledPort) {
        enabled_ = static_cast<const float*>(data);
    } else if (port < firstAudioOutputPort(variant_)) {
        inputs_[port - kFirstAudioInputPort] = static_cast<const float*>(data);
    } else if (port < portCount(variant_)) {
        outputs_[port - firstAudioOutputPort(variant_)] = static_cast<float*>(data);
    }
}

void LV2Chorus::activate() {
    engine_.clearState();
}

float LV2Chorus::control(std::uint32_t id) const {
    // A host must connect every control; one that did not gets the default.
    return controls_[id] ? *controls_[id] : kParamInfos[id].defaultValue;
}

void LV2Chorus::readControls() {
    bool derivedChanged = !derivedKnown_;
    for (std::size_t i = 0; i < std::size(kDerivingParams); ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(control(kDerivingParams[i]));
        derivedChanged = derivedChanged || bits != derivedFrom_[i];
        derivedFrom_[i] = bits;
    }
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        storeEngineParameter(engine_, id, control(id));
    if (derivedChanged)
        engine_.updateParameters();
    derivedKnown_ = true;
}

void LV2Chorus::passDry(std::uint32_t frames) {
    for (std::uint32_t channel = 0; channel < kAudioOutputs; ++channel) {
        const float* in = inputs_[variant_.audioInputs == 1 ? 0 : channel];
        if (outputs_[channel] != in)
            std::copy_n(in, frames, outputs_[channel]);
    }
}

void LV2Chorus::run(std::uint32_t frames) {
    // Bypassed, the engine stands still; switched back on, it starts from silence, as the
    // component does after its bypass.
    const bool bypassed = enabled_ && !(*enabled_ > 0.5f);
    if (bypassed_ && !bypassed)
        engine_.clearState();
    bypassed_ = bypassed;
    if (bypassed) {
        passDry(frames);
        return;
    }
    readControls();
    if (frames == 0)
        return;
    if (variant_.audioInputs == 1)
        engine_.process(inputs_[0], outputs_[0], outputs_[1], static_cast<int>(frames));
    else
        engine_.processStereo(inputs_[0], inputs_[1], outputs_[0], outputs_[1],
                              static_cast<int>(frames));
}

} // namespace Quavelle::LV2
