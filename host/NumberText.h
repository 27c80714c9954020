#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quavelle::Host {

// The shortest text that reads back as the same float: 0.1, 10, 0.5.
std::string numberText(float value);

// A decimal number as a user types one, with an optional '+' or '-': nothing for anything else,
// and for one that is not finite ("nan", "inf", "1e999").
std::optional<double> finiteNumber(std::string_view text);

} // namespace Quavelle::Host
