#pragma once

#include <cstdint>
#include <cstdio>

namespace Quavelle::Host {

// A one-line progress bar, redrawn in place with a carriage return. A disabled bar prints
// nothing, so callers update it unconditionally.
class ProgressBar {
public:
    // Long enough that a render takes a noticeable moment.
    static constexpr double kMinimumSeconds = 5.0;

    // Shown only on a terminal, where the redrawn line reads as intended, and only for inputs
    // longer than kMinimumSeconds.
    static bool wanted(std::FILE* stream, double inputSeconds);

    ProgressBar(std::FILE* stream, std::int64_t total, bool enabled);

    void update(std::int64_t done);

    // Clears the line so that later messages start on a clean one.
    void finish();

private:
    static constexpr int kWidth = 40;

    std::FILE* stream_;
    std::int64_t total_;
    bool enabled_;
    int shownPercent_ = -1;
};

} // namespace Quavelle::Host
