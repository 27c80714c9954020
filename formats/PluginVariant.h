#pragma once

#include <cstdint>

namespace Quavelle {

// The two plug-ins every format we own offers: stereo, and mono in with stereo out. The engine
// is stereo anyway; a mono source (a guitar) gets the full stereo chorus.
struct PluginVariant {
    const char* idSuffix = ""; // after the URI base: the plug-in's identifier in every format
    const char* name = "";
    std::uint32_t audioInputs = 2;
};

inline constexpr std::uint32_t kAudioOutputs = 2;

// clang-format off
inline constexpr PluginVariant kVariants[] = {
    {"stereo", "Quavelle Chorus",         2},
    {"mono",   "Quavelle Chorus Mono-In", 1},
};
// clang-format on

} // namespace Quavelle
