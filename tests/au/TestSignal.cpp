/*
 * Builds repeatable multichannel test audio by summing partials and seeded noise per channel, and
 * cuts frame ranges out of it.
 */
#include "TestSignal.h"

#include "tests/support/TestSignal.h"

#include <cstdint>

namespace Quavelle::Test {

Channels testSignal(std::size_t channels, std::size_t frames) {
    Channels signal;
    for (std::size_t c = 0; c < channels; ++c) {
        // Channel 0 gets 0.0031 and seed 12345, channel 1 gets 0.0038 and seed 12346, so swapped
        // channels would not go unnoticed.
        const double f = 0.0031 + 0.0007 * double(c);
        signal.push_back(partialsWithNoise(frames, {{0.4, f}, {0.2, 3.1 * f, 0.5}}, 0.025,
                                           12345u + static_cast<std::uint32_t>(c)));
    }
    return signal;
}

Channels framesOf(const Channels& signal, std::size_t start, std::size_t count) {
    Channels part;
    // The range is not checked: start + count must not exceed the length of any channel.
    for (const auto& channel : signal)
        part.emplace_back(channel.begin() + long(start), channel.begin() + long(start + count));
    return part;
}

} // namespace Quavelle::Test
