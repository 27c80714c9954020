#pragma once

#include "clap/abi/ClapExtensions.h"
#include "formats/PluginVariant.h"

#include <cstdint>

namespace Quavelle::Clap {

// A variant's audio ports: one main input (stereo, or mono for the mono-in plug-in) and one
// stereo main output, paired for processing in place; and the one configuration they make,
// offered to hosts that choose a layout by configuration.
class ClapAudioPorts {
public:
    static constexpr Id kInputPortId = 0;
    static constexpr Id kOutputPortId = 1;
    static constexpr Id kConfigId = 0;

    static std::uint32_t count() { return 1; }
    // False for an index past the last.
    static bool info(const PluginVariant& variant, std::uint32_t index, bool isInput,
                     AudioPortInfo& info);
    static bool config(const PluginVariant& variant, std::uint32_t index, AudioPortsConfig& config);
};

} // namespace Quavelle::Clap
