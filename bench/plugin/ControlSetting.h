#pragma once

#include <string>

namespace Quavelle::Bench {

// A control input set away from its default: by symbol for LV2, by port name for LADSPA.
struct ControlSetting {
    std::string port;
    float value = 0.0f;
};

} // namespace Quavelle::Bench
