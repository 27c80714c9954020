/*
 * Checks one assignment at a time against the descriptions given at construction. The text is
 * split at its first equals sign, the left part is looked up, and the right part is converted and
 * compared with the range of the parameter found. The first step that fails throws, so an unknown
 * name is reported before a bad value.
 */
#include "host/ParameterResolver.h"

#include "host/HostError.h"
#include "host/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace Quavelle::Host {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal reads as many characters of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The whole text has to be consumed. For a 32-bit unsigned Number, "12x", "-1" and "4294967296"
// fail.
template <typename Number> bool parseWhole(std::string_view text, Number& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && stop == end;
}

// A value in single precision, the unit's own, so that a range end typed as text (0.1) compares
// equal to the stored limit. Infinity and NaN typed as such are not numbers; a number too large
// for a float comes back infinite and one too small as zero, so that the range decides.
std::optional<float> parseValue(std::string_view text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end)
        return std::nullopt;
    if (error == std::errc())
        return std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
    if (error != std::errc::result_out_of_range)
        return std::nullopt;
    // The float conversion reports out of range without saying in which direction, so a double
    // tells: 1e40 is above 1 and becomes infinity, 1e-50 is below and becomes zero.
    double wide = 0.0;
    const auto [wideStop, wideError] = std::from_chars(text.data(), end, wide);
    const bool huge = wideError != std::errc() || std::fabs(wide) > 1.0;
    const float magnitude = huge ? std::numeric_limits<float>::infinity() : 0.0f;
    return text.front() == '-' ? -magnitude : magnitude;
}

} // namespace

ParameterResolver::ParameterResolver(std::vector<ParameterDescription> parameters)
    : known_(std::move(parameters)) {}

ParameterSetting ParameterResolver::resolve(std::string_view assignment) const {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0)
        throw HostError("--param '" + std::string(assignment) + "': expected NAME=VALUE");
    const ParameterDescription& parameter = find(assignment.substr(0, equals));

    const std::string_view text = assignment.substr(equals + 1);
    const std::optional<float> parsed = parseValue(text);
    if (!parsed)
        throw HostError("'" + std::string(text) + "' is not a number, for parameter " +
                        parameter.name);
    const float value = *parsed;
    // Both ends of the range are allowed. NaN would pass these comparisons, but parseValue has
    // already turned it away.
    if (value < parameter.minValue || value > parameter.maxValue)
        throw HostError(parameter.name + " " + std::string(text) + " is out of range (" +
                        numberText(parameter.minValue) + " to " + numberText(parameter.maxValue) +
                        ")");
    return ParameterSetting{parameter.id, parameter.name, value};
}

// A name that reads wholly as a 32-bit number is matched by ID alone; anything else, by name. The
// first match wins. The reference points into known_, so it must not outlive the resolver.
const ParameterDescription& ParameterResolver::find(std::string_view name) const {
    std::uint32_t id = 0;
    const bool numeric = parseWhole(name, id);
    const auto match = std::find_if(known_.begin(), known_.end(), [&](const auto& parameter) {
        return numeric ? parameter.id == id : sameIgnoringCase(parameter.name, name);
    });
    if (match != known_.end())
        return *match;
    std::string names;
    for (const auto& parameter : known_)
        names += (names.empty() ? "" : ", ") + parameter.name;
    throw HostError(std::string(numeric ? "no parameter with ID " : "unknown parameter ") + "'" +
                    std::string(name) + "' (parameters: " + names + ")");
}

} // namespace Quavelle::Host
