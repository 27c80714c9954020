#pragma once

#include "clap/abi/ClapExtensions.h"

#include <cstdint>

namespace Quavelle::Clap {

// The parameters as CLAP describes them: the core's values, indexed and identified by the
// core's IDs (the table's, then the bypass, kParamBypass, flagged as the host's bypass).
class ClapParameters {
public:
    static std::uint32_t count();
    // False for an index past the last.
    static bool info(std::uint32_t index, ParamInfo& info);
    static std::uint32_t flags(std::uint32_t id);
    // The text into a buffer of `capacity` bytes, cut to fit; false for an unknown ID, no
    // buffer or no room.
    static bool valueToText(std::uint32_t id, double value, char* buffer, std::uint32_t capacity);
};

} // namespace Quavelle::Clap
