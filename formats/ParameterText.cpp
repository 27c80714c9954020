/*
 * Writes a value as the text a host shows and reads such text back. Both directions take the same
 * table row for an ID, so the unit that format writes is the one parse accepts after a number.
 * Parsing trims the text, tries the toggle words, then reads a leading number and checks what is
 * left. Nothing is kept between calls.
 */
#include "formats/ParameterText.h"

#include "formats/CoreValue.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace Quavelle {

namespace {

constexpr std::string_view kOn = "On";
constexpr std::string_view kOff = "Off";

std::string_view trimmed(std::string_view text) {
    // The cast is needed because std::isspace is undefined for a negative char other than EOF.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// What the format writes after the number: " Hz" for "%.1f Hz".
std::string_view unitOf(std::string_view format) {
    // The search starts at the '%', so letters before the conversion cannot be taken for it.
    const std::size_t conversion = format.find_first_of("fFeEgGaA", format.find('%'));
    return conversion == std::string_view::npos ? std::string_view()
                                                : trimmed(format.substr(conversion + 1));
}

} // namespace

std::string ParameterText::format(std::uint32_t id, double value) {
    if (!isCoreValue(id))
        return {};
    const ParamInfo& info = coreValueInfo(id);
    if (info.toggled)
        return std::string(value > 0.5 ? kOn : kOff);
    char text[64];
    // The table's formats each take one double (the editor's knobs check the same ones).
    if (std::snprintf(text, sizeof text, info.valueFormat, value) < 0)
        return {};
    return text;
}

std::optional<double> ParameterText::parse(std::uint32_t id, std::string_view text) {
    if (!isCoreValue(id))
        return std::nullopt;
    const ParamInfo& info = coreValueInfo(id);
    text = trimmed(text);
    if (info.toggled && equalIgnoringCase(text, kOn))
        return info.max;
    if (info.toggled && equalIgnoringCase(text, kOff))
        return info.min;
    double number = 0;
    // Reading stops at the first character that is not part of the number: "2.5 hz" gives 2.5 and
    // leaves " hz".
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars also reads "inf" and "nan", so the finite check is not redundant.
    if (failure != std::errc() || !std::isfinite(number))
        return std::nullopt;
    const std::string_view rest = trimmed(text.substr(static_cast<std::size_t>(end - text.data())));
    // A toggle may be a bare number, but takes no unit.
    if (!rest.empty() && (info.toggled || !equalIgnoringCase(rest, unitOf(info.valueFormat))))
        return std::nullopt;
    return conformedValue(id, number);
}

} // namespace Quavelle
