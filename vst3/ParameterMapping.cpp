/*
 * Translates between the core's plain values and the 0 to 1 range hosts work in, with the core's
 * table row for an ID supplying range, default and kind. The description given to hosts uses the
 * same conversion for its default as later value changes do.
 */
#include "vst3/ParameterMapping.h"

#include "formats/CoreValue.h"
#include "vst3/Utf16.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Quavelle::VST3 {

ParameterInfo ParameterMapping::info(std::uint32_t id) {
    const ParamInfo& row = coreValueInfo(id);
    ParameterInfo info{};
    info.id = id;
    Utf16::copy(row.name, info.title, std::size(info.title));
    Utf16::copy(row.name, info.shortTitle, std::size(info.shortTitle));
    // The value's text carries its unit ("1.0 Hz"), so a host that shows both would say it twice.
    Utf16::copy("", info.units, std::size(info.units));
    info.stepCount = row.toggled ? 1 : 0;
    info.defaultNormalizedValue = normalized(id, row.defaultValue);
    info.unitId = kRootUnitId;
    // Advanced only turns the editor's page: nothing to automate.
    info.flags = row.editorOnly ? ParameterInfo::kNoFlags : ParameterInfo::kCanAutomate;
    if (id == kParamBypass)
        info.flags |= ParameterInfo::kIsBypass;
    return info;
}

double ParameterMapping::plain(std::uint32_t id, double normalized) {
    // Tested first because a toggle's comparison would otherwise turn NaN into min.
    if (std::isnan(normalized))
        return normalized;
    const ParamInfo& row = coreValueInfo(id);
    const double position = std::clamp(normalized, 0.0, 1.0);
    if (row.toggled)
        return position >= 0.5 ? row.max : row.min;
    // On a range of 2 to 6, position 0.25 gives 2 + 0.25 * 4 = 3. The outer clamp keeps rounding
    // from carrying the result past an end.
    return std::clamp(row.min + position * (double(row.max) - row.min), double(row.min),
                      double(row.max));
}

double ParameterMapping::normalized(std::uint32_t id, double plain) {
    const ParamInfo& row = coreValueInfo(id);
    if (std::isnan(plain))
        return plain;
    // The division relies on the row's max differing from its min.
    return std::clamp((plain - row.min) / (double(row.max) - row.min), 0.0, 1.0);
}

} // namespace Quavelle::VST3
