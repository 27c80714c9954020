#pragma once

#include <cstdint>
#include <string>

namespace Quavelle::Host {

// What a unit reports about one of its parameters.
struct ParameterDescription {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t unit = 0; // AudioUnitParameterUnit code
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    std::uint32_t flags = 0;
};

} // namespace Quavelle::Host
