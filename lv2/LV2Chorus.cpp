#include "lv2/LV2Chorus.h"

#include <new>

namespace Quavelle::LV2 {

std::unique_ptr<LV2Chorus> LV2Chorus::create(const PluginVariant& variant, double sampleRate) {
    std::unique_ptr<PluginCore> core = PluginCore::create(variant);
    if (!core || !core->prepare(sampleRate))
        return nullptr;
    return std::unique_ptr<LV2Chorus>(new (std::nothrow) LV2Chorus(std::move(core)));
}

void LV2Chorus::connectPort(std::uint32_t port, void* data) {
    const PluginVariant& variant = core_->variant();
    if (port < kParamCount) {
        controls_[port] = static_cast<const float*>(data);
    } else if (port == kEnabledPort) {
        enabled_ = static_cast<const float*>(data);
    } else if (port < firstAudioOutputPort(variant)) {
        inputs_[port - kFirstAudioInputPort] = static_cast<const float*>(data);
    } else if (port < portCount(variant)) {
        outputs_[port - firstAudioOutputPort(variant)] = static_cast<float*>(data);
    }
}

void LV2Chorus::run(std::uint32_t frames) {
    // A host must connect every control; one it left out keeps its value (at first the
    // default), as does one that holds NaN.
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        if (controls_[id] != nullptr)
            core_->setValue(id, *controls_[id]);
    }
    if (enabled_ != nullptr)
        core_->setValue(kParamBypass, *enabled_ > 0.5f ? 0.0f : 1.0f);
    core_->process(inputs_.data(), outputs_.data(), frames);
}

} // namespace Quavelle::LV2
