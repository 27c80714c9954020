/*
 * Builds the two-channel test signal once, in the constructor; afterwards it is only read. Six
 * plucked strings are summed into zeroed buffers, each starting later and placed further right
 * than the one before. The peak is known only when the whole mix is there, so scaling and noise
 * come in a second pass.
 */
#include "bench/plugin/MusicInput.h"

#include "host/Dither.h"
#include "host/PluckedString.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quavelle::Bench {

namespace {

// Open E minor, lowest string first.
constexpr std::array<double, 6> kStrings = {82.41, 123.47, 164.81, 196.00, 246.94, 329.63};
constexpr double kStrumGapSeconds = 0.018;
constexpr double kRingSeconds = 4.0;
constexpr float kPeak = 0.5f;
// About -66 dBFS: enough that no plug-in ever runs on exact silence.
constexpr double kNoise = 0.0005;

} // namespace

MusicInput::MusicInput(double sampleRate) {
    const auto total = static_cast<std::size_t>(sampleRate * kSeconds);
    for (std::vector<float>& channel : channels_)
        channel.assign(total, 0.0f);

    for (std::size_t s = 0; s < kStrings.size(); ++s) {
        Host::PluckedString string(kStrings[s], sampleRate, kRingSeconds);
        string.pluck(1.0f - 0.08f * static_cast<float>(s), s + 1);
        const double pan = static_cast<double>(s) / static_cast<double>(kStrings.size() - 1);
        // Equal-power pan kept off the edges: pan 0 gives 18 degrees and gains of about 0.95 and
        // 0.31, pan 1 gives 72 degrees and the same gains swapped.
        const double angle = (0.2 + 0.6 * pan) * std::numbers::pi / 2;
        const std::array<float, kChannels> gains = {static_cast<float>(std::cos(angle)),
                                                    static_cast<float>(std::sin(angle))};
        const auto start = static_cast<std::size_t>(s * kStrumGapSeconds * sampleRate);
        for (std::size_t frame = start; frame < total; ++frame) {
            const float sample = string.next();
            for (std::size_t c = 0; c < kChannels; ++c)
                channels_[c][frame] += gains[c] * sample;
        }
    }

    float peak = 0.0f;
    for (const std::vector<float>& channel : channels_)
        for (float sample : channel)
            peak = std::max(peak, std::fabs(sample));
    // Both channels share one peak, so scaling keeps the balance between them. Noise is added
    // after scaling, so its level does not depend on the chord's.
    for (std::size_t c = 0; c < kChannels; ++c) {
        Host::Dither noise(0x51ED + c);
        for (float& sample : channels_[c])
            sample = sample * (kPeak / peak) + static_cast<float>(kNoise * noise.next());
    }
}

} // namespace Quavelle::Bench
