#pragma once

#include <cstdint>
#include <string>

namespace Quavelle::Host {

// How long a render goes on after its input ends, fed silence: the feedback and the delayed
// voices ring on. Either a fixed time or `auto`, which stops once the output has stayed below
// kSilence for kQuietSeconds (at most kAutoMaximumSeconds), cut after its last louder frame.
struct TailLength {
    static constexpr double kMaximumSeconds = 600.0;
    static constexpr double kAutoMaximumSeconds = 30.0;
    static constexpr float kSilence = 1e-5f; // -100 dBFS
    // Longer than any delay a voice reads (25 ms plus a 3 ms sweep), so nothing louder than the
    // output is still on its way through the delay lines.
    static constexpr double kQuietSeconds = 0.1;

    // "auto", or seconds from 0 to kMaximumSeconds; HostError for anything else.
    static TailLength parse(const std::string& text);

    // The longest tail at this sample rate, in frames.
    std::int64_t maximumFrames(double sampleRate) const;

    bool untilSilent = false;
    double seconds = 0.0;
};

} // namespace Quavelle::Host
