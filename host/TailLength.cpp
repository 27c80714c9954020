/*
 * Turns the --tail text into a length in seconds, and that into a frame count rounded to the
 * nearest.
 */
#include "host/TailLength.h"

#include "host/HostError.h"
#include "host/NumberText.h"

#include <charconv>
#include <cmath>

namespace Quavelle::Host {

TailLength TailLength::parse(const std::string& text) {
    if (text == "auto")
        return TailLength{true, kAutoMaximumSeconds};
    double seconds = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    // The number must span the whole text, so "2s" is refused; the negated comparison also refuses
    // "nan", which from_chars accepts.
    if (text.empty() || error != std::errc() || stop != end || !(seconds >= 0.0) ||
        seconds > kMaximumSeconds)
        throw HostError("--tail '" + text + "': expected seconds from 0 to " +
                        numberText(static_cast<float>(kMaximumSeconds)) + ", or auto");
    return TailLength{false, seconds};
}

std::int64_t TailLength::maximumFrames(double sampleRate) const {
    return std::llround(seconds * sampleRate);
}

} // namespace Quavelle::Host
