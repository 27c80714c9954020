#include "widgets/SSValueFormat.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kFlags = "-+ #0";
constexpr std::string_view kFloatConversions = "fFeEgGaA";
// Wider fields could only be cut, and very wide ones make the formatter fail or allocate.
constexpr std::size_t kMaxFieldDigits = 2;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves past at most kMaxFieldDigits digits; false when there are more.
bool skipField(std::string_view format, std::size_t& i) {
    std::size_t digits = 0;
    while (i < format.size() && isDigit(format[i])) {
        ++i;
        if (++digits > kMaxFieldDigits)
            return false;
    }
    return true;
}

bool isAcceptedFormat(std::string_view format) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && kFlags.find(format[i]) != std::string_view::npos)
            ++i;
        if (!skipField(format, i))
            return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!skipField(format, i))
                return false;
        }
        if (i >= format.size() || kFloatConversions.find(format[i]) == std::string_view::npos)
            return false;
        if (++conversions > 1)
            return false;
    }
    return conversions == 1;
}

} // namespace

SSValueFormat::SSValueFormat(std::string format)
    : format_(std::move(format)), accepted_(isAcceptedFormat(format_)) {}

std::string SSValueFormat::stringForValue(double value) const {
    char text[kMaxLength + 1] = "";
    const char* format = accepted_ ? format_.c_str() : kFallbackFormat;
    // The format was checked to take exactly one double; see isAcceptedFormat.
    if (std::snprintf(text, sizeof text, format, value) < 0)
        return {};
    return text;
}
