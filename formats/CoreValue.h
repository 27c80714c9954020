#pragma once

#include "params/ParamInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace Quavelle {

// The values the shared core holds: the table's parameters by their IDs, then the bypass
// (kParamBypass). A format's parameter IDs are these.
inline constexpr std::uint32_t kCoreValueCount = kParamCount + 1;

using CoreValues = std::array<float, kCoreValueCount>;

constexpr bool isCoreValue(std::uint32_t id) {
    return id < kCoreValueCount;
}

// The row that describes a value; the caller checks the ID.
constexpr const ParamInfo& coreValueInfo(std::uint32_t id) {
    return id < kParamCount ? kParamInfos[id] : kBypassInfo;
}

constexpr CoreValues defaultCoreValues() {
    CoreValues values{};
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
        values[id] = coreValueInfo(id).defaultValue;
    return values;
}

// What a value becomes when a host sets it: within the range, a toggle's 0 or 1 (on above
// 0.5). None for NaN, which says nothing, or an unknown ID.
inline std::optional<float> conformedValue(std::uint32_t id, double value) {
    if (!isCoreValue(id) || std::isnan(value))
        return std::nullopt;
    const ParamInfo& info = coreValueInfo(id);
    if (info.toggled)
        return value > 0.5 ? info.max : info.min;
    // The bounds are floats, so the clamped value rounds to one within them.
    return static_cast<float>(std::clamp<double>(value, info.min, info.max));
}

} // namespace Quavelle
