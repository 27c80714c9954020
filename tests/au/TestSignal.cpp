#include "TestSignal.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Quavelle::Test {

Channels testSignal(std::size_t channels, std::size_t frames) {
    Channels signal(channels, std::vector<float>(frames));
    std::uint32_t noise = 12345;
    for (std::size_t c = 0; c < channels; ++c) {
        const double f = 0.0031 + 0.0007 * double(c);
        for (std::size_t i = 0; i < frames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = double(i);
            const double value = 0.4 * std::sin(2 * std::numbers::pi * f * t) +
                                 0.2 * std::sin(2 * std::numbers::pi * 3.1 * f * t + 0.5) +
                                 0.05 * (double(noise >> 8) / double(1u << 24) - 0.5);
            signal[c][i] = float(value);
        }
    }
    return signal;
}

Channels framesOf(const Channels& signal, std::size_t start, std::size_t count) {
    Channels part;
    for (const auto& channel : signal)
        part.emplace_back(channel.begin() + long(start), channel.begin() + long(start + count));
    return part;
}

} // namespace Quavelle::Test
