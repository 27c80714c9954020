/*
 * Converts numbers to and from text with the charconv functions, which ignore the locale, so the
 * decimal separator is a point everywhere.
 */
#include "host/NumberText.h"

#include <charconv>
#include <cmath>

namespace Quavelle::Host {

std::string numberText(float value) {
    // Ample for the shortest form of a float, such as "-1.1754944e-38", so the conversion cannot
    // run out of room.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::optional<double> finiteNumber(std::string_view text) {
    // from_chars takes no leading '+', which a user may well type.
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    // Once a '+' has been dropped, a following '-' is refused; otherwise "+-5" would be read as
    // -5.
    if (digits.empty() || (digits.size() < text.size() && digits.starts_with('-')))
        return std::nullopt;
    double value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Quavelle::Host
