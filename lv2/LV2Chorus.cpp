#include "lv2/LV2Chorus.h"

#include <bit>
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
    // A control connected anew is read afresh.
    seenAny_ = false;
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
    for (std::uint32_t port = 0; port <= kEnabledPort; ++port) {
        const float* control = port == kEnabledPort ? enabled_ : controls_[port];
        if (control == nullptr)
            continue;
        const auto bits = std::bit_cast<std::uint32_t>(*control);
        if (seenAny_ && bits == seen_[port])
            continue;
        seen_[port] = bits;
        if (port == kEnabledPort)
            core_->setValue(kParamBypass, *control > 0.5f ? 0.0f : 1.0f);
        else
            core_->setValue(port, *control);
    }
    seenAny_ = true;
    core_->process(inputs_.data(), outputs_.data(), frames);
}

} // namespace Quavelle::LV2
