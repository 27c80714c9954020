#pragma once

#include "params/ParamInfo.h"

#include <cstdint>

namespace Quavelle::LV2 {

// The two plug-ins of the bundle and the order of their ports, which the generated Turtle and
// the plug-in code both read: the seven controls in parameter-ID order, the bypass switch, the
// audio inputs, then the two audio outputs.
struct PluginVariant {
    const char* uriSuffix = "";
    const char* name = "";
    std::uint32_t audioInputs = 2;
};

// clang-format off
constexpr PluginVariant kVariants[] = {
    {"stereo", "Quavelle Chorus",         2},
    // The engine is stereo anyway; a mono source (a guitar) gets the full stereo chorus.
    {"mono",   "Quavelle Chorus Mono-In", 1},
};
// clang-format on

constexpr std::uint32_t kAudioOutputs = 2;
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
