#pragma once

#include "params/ParamInfo.h"

#include <array>

namespace Quavelle::LV2 {

// The bundle's presets, for both plug-ins, each named for what it does to a sound. Values in
// parameter-ID order.
struct FactoryPreset {
    const char* slug = "";
    const char* label = "";
    std::array<float, kParamCount> values{};
};

// clang-format off
constexpr FactoryPreset kFactoryPresets[] = {
    //                                       rate  depth random mix   spread feedback advanced
    {"gentle-doubler",  "Gentle Doubler",  {0.4f, 0.25f, 0.2f, 0.35f, 0.6f, 0.0f,  0.0f}},
    {"wide-shimmer",    "Wide Shimmer",    {1.8f, 0.6f,  0.7f, 0.5f,  1.0f, 0.15f, 1.0f}},
    {"slow-swirl",      "Slow Swirl",      {0.15f, 0.8f, 0.4f, 0.5f,  0.7f, 0.25f, 1.0f}},
    {"seasick-warble",  "Seasick Warble",  {6.5f, 1.0f,  0.9f, 0.6f,  0.8f, 0.35f, 1.0f}},
};
// clang-format on

} // namespace Quavelle::LV2
