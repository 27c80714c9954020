#pragma once

#include "vst3/interfaces/EditController.h"

#include <cstdint>

namespace Quavelle::VST3 {

// The parameters as this format shows them: the core's values by the core's IDs (the table's,
// then the bypass, kParamBypass), each normalised as the format does it: the range laid
// linearly over 0 to 1, a toggle a step of one, on from 0.5. IDs are the caller's to check
// (isCoreValue).
class ParameterMapping {
public:
    static ParameterInfo info(std::uint32_t id);
    // Within the range for any normalised value; NaN stays NaN (the core refuses it).
    static double plain(std::uint32_t id, double normalized);
    // Within 0 to 1 for any plain value; NaN stays NaN.
    static double normalized(std::uint32_t id, double plain);
};

} // namespace Quavelle::VST3
