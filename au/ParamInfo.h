#pragma once

#include <cstdint>

namespace Quavelle {

// One row of the parameter table: what a host shows for a parameter and the range the editor's
// controls keep to. The effect itself never clamps to it.
struct ParamInfo {
    const char* name = "";
    std::uint32_t unit = 0; // AudioUnitParameterUnit code
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
};

constexpr std::uint32_t kParamRate = 0;
constexpr std::uint32_t kParamDepth = 1;
constexpr std::uint32_t kParamRandom = 2;
constexpr std::uint32_t kParamMix = 3;
constexpr std::uint32_t kParamSpread = 4;
constexpr std::uint32_t kParamFeedback = 5;
constexpr std::uint32_t kParamAdvanced = 6;
constexpr std::uint32_t kParamCount = 7;

// Indexed by parameter ID. Unit codes: 0 generic, 2 Boolean, 8 Hertz.
// clang-format off
constexpr ParamInfo kParamInfos[kParamCount] = {
    {"Rate",     8, 0.1f, 10.0f, 1.0f},
    {"Depth",    0, 0.0f, 1.0f,  0.5f},
    {"Random",   0, 0.0f, 1.0f,  0.5f},
    {"Mix",      0, 0.0f, 1.0f,  0.5f},
    {"Spread",   0, 0.0f, 1.0f,  0.5f},
    {"Feedback", 0, 0.0f, 0.5f,  0.0f},
    {"Advanced", 2, 0.0f, 1.0f,  0.0f},
};
// clang-format on

} // namespace Quavelle
