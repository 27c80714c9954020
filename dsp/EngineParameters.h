#pragma once

#include "dsp/QuavelleDSP.h"
#include "params/ParamInfo.h"

#include <cstdint>
#include <iterator>
#include <string_view>

namespace Quavelle {

// Where each parameter of the table (params/ParamInfo.h) goes in the engine, in ID order.
struct EngineParameter {
    const char* identifier = ""; // the table's, which the build checks below
    // The field that takes the value as it is, or the flag that is on above 0.5.
    float QuavelleDSP::*value = nullptr;
    bool QuavelleDSP::*flag = nullptr;
    // Read only through updateParameters, which the caller runs after a change.
    bool derived = false;
};

// clang-format off
inline constexpr EngineParameter kEngineParameters[] = {
    {"rate",     &QuavelleDSP::rate,     nullptr,                true},
    {"depth",    &QuavelleDSP::depth,    nullptr,                true},
    {"random",   &QuavelleDSP::random,   nullptr,                true},
    {"mix",      &QuavelleDSP::mix,      nullptr,                false},
    {"spread",   &QuavelleDSP::spread,   nullptr,                false},
    {"feedback", &QuavelleDSP::feedback, nullptr,                false},
    {"advanced", nullptr,                &QuavelleDSP::advanced, false},
};
// clang-format on

constexpr bool bindsTheTable() {
    if (std::size(kEngineParameters) != kParamCount)
        return false;
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        const EngineParameter& p = kEngineParameters[id];
        if (std::string_view(p.identifier) != kParamInfos[id].identifier ||
            (p.value == nullptr) == (p.flag == nullptr))
            return false;
    }
    return true;
}
static_assert(bindsTheTable(), "one binding a parameter of the table, in its order, by its symbol");

// Stores one parameter value, as the host set it, in the engine; the caller runs
// updateParameters afterwards. An unknown ID changes nothing. Real-time safe.
inline void storeEngineParameter(QuavelleDSP& engine, std::uint32_t id, float value) {
    if (id >= kParamCount)
        return;
    const EngineParameter& p = kEngineParameters[id];
    if (p.value != nullptr)
        engine.*p.value = value;
    else
        engine.*p.flag = value > 0.5f; // exactly 0.5 counts as off
}

} // namespace Quavelle
