#pragma once

#include <cstdint>
#include <string>

namespace Quavelle::Host {

// One checked `--param` assignment, ready to be sent to the unit.
struct ParameterSetting {
    std::uint32_t id = 0;
    std::string name;
    float value = 0.0f;
};

} // namespace Quavelle::Host
