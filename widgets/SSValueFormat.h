#pragma once

#include <cstddef>
#include <string>

// A printf-style format for one number, checked once when it is made so that formatting can
// never read a missing argument or write through one. Accepted: literal text, "%%", and
// exactly one floating conversion (%f %F %e %E %g %G %a %A) with optional flags, a decimal
// width and a decimal precision. Anything else (%n, %s, %d, a second conversion, `*`, a
// positional or length modifier) never reaches the formatter: the value is shown with
// kFallbackFormat instead.
class SSValueFormat {
public:
    static constexpr const char* kFallbackFormat = "%.2f";
    // Longest text produced, in bytes; longer results are cut at this length.
    static constexpr std::size_t kMaxLength = 63;

    explicit SSValueFormat(std::string format = kFallbackFormat);

    // The format as given, accepted or not.
    const std::string& format() const { return format_; }
    bool isAccepted() const { return accepted_; }

    std::string stringForValue(double value) const;

private:
    std::string format_;
    bool accepted_ = false;
};
