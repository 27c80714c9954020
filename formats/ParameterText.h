#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quavelle {

// A value as text and back, the way the editor shows it (the table's valueFormat): "1.0 Hz",
// "0.50"; a toggle reads "On" or "Off". For the formats whose hosts show parameters as text.
class ParameterText {
public:
    // Empty for an unknown ID.
    static std::string format(std::uint32_t id, double value);
    // The value a text names, brought into the parameter's range: a number, with the format's
    // unit after it or not (any case, spaces around), or for a toggle "On"/"Off" too. None for
    // an unknown ID, text that is none of these, or a number that is not finite.
    static std::optional<double> parse(std::uint32_t id, std::string_view text);
};

} // namespace Quavelle
