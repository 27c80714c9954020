#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Quavelle::Test {

// One sine of a test signal: its peak, its frequency in cycles per frame (hertz divided by the
// sample rate) and its phase at frame 0 in radians.
struct Partial {
    double amplitude = 0;
    double cyclesPerFrame = 0;
    double phase = 0;
};

// Deterministic programme-like material for one channel: the partials, summed in double
// precision, plus uniform noise of peak `noise` from a linear congruential generator seeded
// with `seed` (give each channel its own seed for channels that differ).
std::vector<float> partialsWithNoise(std::size_t frames, std::initializer_list<Partial> partials,
                                     double noise = 0, std::uint32_t seed = 1);

} // namespace Quavelle::Test
