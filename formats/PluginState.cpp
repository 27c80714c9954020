/*
 * Writes the values as lines of text and reads them back strictly. Decoding checks the size, then
 * the first line, then takes the rest line by line into a copy of the defaults. That copy is
 * returned only when the last line has passed, so a refused state yields no half-read values.
 */
#include "formats/PluginState.h"

#include <charconv>
#include <cstdio>

namespace Quavelle {

namespace {

// The trailing space belongs to the magic, so the rest of the line must be the version number
// alone.
constexpr std::string_view kMagic = "Quavelle state ";

// The next line of text, without its newline; false at the end or on a line without one.
bool takeLine(std::string_view& text, std::string_view& line) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

std::optional<long> wholeNumber(std::string_view text) {
    long number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must use up the whole text: "1.5" or "1 " is refused, not read as 1.
    if (failure != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

std::optional<double> finiteNumber(std::string_view text) {
    double number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<std::uint32_t> idOfSymbol(std::string_view symbol) {
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id) {
        if (symbol == coreValueInfo(id).identifier)
            return id;
    }
    return std::nullopt;
}

} // namespace

std::string PluginState::encode(const CoreValues& values) {
    std::string text = std::string(kMagic) + std::to_string(kVersion) + "\n";
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id) {
        // Nine significant digits read back as the same float.
        char number[32];
        // The longest results, such as "-1.23456789e-38", have 15 characters, so the buffer has
        // room to spare.
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(values[id]));
        text += std::string(coreValueInfo(id).identifier) + "=" + number + "\n";
    }
    return text;
}

std::optional<CoreValues> PluginState::decode(std::string_view bytes) {
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    std::string_view line;
    if (!takeLine(bytes, line) || !line.starts_with(kMagic))
        return std::nullopt;
    const std::optional<long> version = wholeNumber(line.substr(kMagic.size()));
    if (!version || *version < 1 || *version > kVersion)
        return std::nullopt;

    CoreValues values = defaultCoreValues();
    std::array<bool, kCoreValueCount> seen{};
    while (!bytes.empty()) {
        // The last line needs its newline too. Otherwise a state cut off inside "depth=0.5" could
        // pass as a depth of 0.
        if (!takeLine(bytes, line))
            return std::nullopt;
        const std::size_t equals = line.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            return std::nullopt;
        // Checked before the symbol is looked up, so a bad number refuses the state even on a line
        // whose symbol is unknown.
        const std::optional<double> number = finiteNumber(line.substr(equals + 1));
        if (!number)
            return std::nullopt;
        const std::optional<std::uint32_t> id = idOfSymbol(line.substr(0, equals));
        if (!id)
            continue;
        if (seen[*id])
            return std::nullopt;
        seen[*id] = true;
        // The dereference relies on the checks above: the ID is known and the number finite, so
        // there is a conformed value.
        values[*id] = *conformedValue(*id, *number);
    }
    return values;
}

} // namespace Quavelle
