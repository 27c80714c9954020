/*
 * Draws a text progress bar over itself on one terminal line, redrawing only when the whole
 * percentage changes, and blanks it at the end.
 */
#include "host/ProgressBar.h"

#include <unistd.h>

#include <string>

namespace Quavelle::Host {

bool ProgressBar::wanted(std::FILE* stream, double inputSeconds) {
    return inputSeconds > kMinimumSeconds && ::isatty(::fileno(stream));
}

// A total of 0 disables the bar, which also keeps update() from dividing by zero.
ProgressBar::ProgressBar(std::FILE* stream, std::int64_t total, bool enabled)
    : stream_(stream), total_(total), enabled_(enabled && total > 0) {}

void ProgressBar::update(std::int64_t done) {
    if (!enabled_)
        return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    const int filled = percent * kWidth / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kWidth - filled), '-');
    std::fprintf(stream_, "\rrendering [%s] %3d%%", bar.c_str(), percent);
    std::fflush(stream_);
}

void ProgressBar::finish() {
    if (!enabled_ || shownPercent_ < 0)
        return;
    // The drawn line is 57 characters wide (11 + 40 + 6), so 60 spaces cover it.
    std::fprintf(stream_, "\r%*s\r", kWidth + 20, "");
    std::fflush(stream_);
}

} // namespace Quavelle::Host
