#include "lv2/LV2Chorus.h"

#include "dsp/EngineParameters.h"

#include <algorithm>
#include <bit>
#include <new>

namespace Quavelle::LV2 {

std::unique_ptr<LV2Chorus> LV2Chorus::create(const PluginVariant& variant, double sampleRate) {
    // Written so that a NaN rate is refused too.
    if (!(sampleRate >= kMinimumSampleRate && sampleRate <= kMaxSampleRate))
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
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        if (!kEngineParameters[id].derived)
            continue;
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(control(id));
        derivedChanged = derivedChanged || bits != derivedFrom_[id];
        derivedFrom_[id] = bits;
    }
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        storeEngineParameter(engine_, id, control(id));
    if (derivedChanged)
        engine_.updateParameters();
    derivedKnown_ = true;
}

void LV2Chorus::run(std::uint32_t frames) {
    // The engine crossfades into and out of its bypass; back from it, it starts from silence.
    engine_.bypassed = enabled_ && !(*enabled_ > 0.5f);
    readControls();
    // The engine counts frames in int; a run may hold more.
    constexpr std::uint32_t kMostPerCall = 1u << 30;
    for (std::uint32_t done = 0; done < frames;) {
        const int count = static_cast<int>(std::min(frames - done, kMostPerCall));
        if (variant_.audioInputs == 1)
            engine_.process(inputs_[0] + done, outputs_[0] + done, outputs_[1] + done, count);
        else
            engine_.processStereo(inputs_[0] + done, inputs_[1] + done, outputs_[0] + done,
                                  outputs_[1] + done, count);
        done += static_cast<std::uint32_t>(count);
    }
}

} // namespace Quavelle::LV2
