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

LV2Chorus::LV2Chorus(std::unique_ptr<PluginCore> core) : core_(std::move(core)) {
    // What the core holds, so that a control never connected keeps it.
    const CoreValues held = core_->values();
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        seen_[id] = held[id];
    seen_[kEnabledSlot] = held[kParamBypass] > 0.5f ? 0.0f : 1.0f;
    for (std::size_t slot = 0; slot < kControlSlots; ++slot)
        controls_[slot] = &seen_[slot];
}

void LV2Chorus::connectPort(std::uint32_t port, void* data) {
    const PluginVariant& variant = core_->variant();
    const std::uint32_t slot = port < kParamCount ? port : kEnabledSlot;
    if (port < kParamCount || port == kEnabledPort) {
        // Some hosts connect every port before every run, to the places they had: that changes
        // nothing. A control connected to another place is read afresh.
        const float* place = data != nullptr ? static_cast<const float*>(data) : &seen_[slot];
        takeAll_ = takeAll_ || place != controls_[slot];
        controls_[slot] = place;
    } else if (port < firstAudioOutputPort(variant)) {
        inputs_[port - kFirstAudioInputPort] = static_cast<const float*>(data);
    } else if (port < portCount(variant)) {
        outputs_[port - firstAudioOutputPort(variant)] = static_cast<float*>(data);
    }
}

void LV2Chorus::run(std::uint32_t frames) {
    // Every control compared at once: a run of a few frames should not pay for the branches.
    std::uint32_t changed = takeAll_ ? 1u : 0u;
    for (std::size_t slot = 0; slot < kControlSlots; ++slot)
        changed |= std::bit_cast<std::uint32_t>(*controls_[slot]) ^
                   std::bit_cast<std::uint32_t>(seen_[slot]);
    if (changed != 0)
        takeControls();
    core_->process(inputs_.data(), outputs_.data(), frames);
}

void LV2Chorus::takeControls() {
    // A host must connect every control; one it left out keeps its value (at first the
    // default), as does one that holds NaN (the core refuses it).
    for (std::uint32_t slot = 0; slot < kControlSlots; ++slot) {
        const float value = *controls_[slot];
        if (!takeAll_ &&
            std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(seen_[slot]))
            continue;
        seen_[slot] = value;
        if (slot == kEnabledSlot)
            core_->setValue(kParamBypass, value > 0.5f ? 0.0f : 1.0f);
        else
            core_->setValue(slot, value);
    }
    takeAll_ = false;
}

} // namespace Quavelle::LV2
