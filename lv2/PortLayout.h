#pragma once

#include "formats/PluginVariant.h"
#include "params/ParamInfo.h"

#include <cstdint>

namespace Quavelle::LV2 {

// The order of the ports of both plug-ins (formats/PluginVariant.h), which the generated Turtle
// and the plug-in code both read: the seven controls in parameter-ID order, the bypass switch,
// the audio inputs, then the two audio outputs.
using Quavelle::kAudioOutputs;
using Quavelle::kVariants;
using Quavelle::PluginVariant;

// lv2:enabled: 1 processes, 0 passes the dry input through.
constexpr std::uint32_t kEnabledPort = kParamCount;
constexpr std::uint32_t kFirstAudioInputPort = kEnabledPort + 1;

constexpr std::uint32_t firstAudioOutputPort(const PluginVariant& variant) {
    return kFirstAudioInputPort + variant.audioInputs;
}

constexpr std::uint32_t portCount(const PluginVariant& variant) {
    return firstAudioOutputPort(variant) + kAudioOutputs;
}

constexpr const char* kEnabledSymbol = "enabled";
constexpr const char* kStereoInputSymbols[] = {"in_l", "in_r"};
constexpr const char* kMonoInputSymbol = "in";
constexpr const char* kOutputSymbols[] = {"out_l", "out_r"};

inline const char* audioInputSymbol(const PluginVariant& variant, std::uint32_t channel) {
    return variant.audioInputs == 1 ? kMonoInputSymbol : kStereoInputSymbols[channel];
}

} // namespace Quavelle::LV2
