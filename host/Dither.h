#pragma once

#include <cstdint>

namespace Quavelle::Host {

// Triangular (TPDF) dither noise in units of one least significant bit: the sum of two
// independent uniform values in [-0.5, 0.5), so it lies in [-1, 1). The generator is seeded with
// a fixed value, so the same render writes the same file every time.
class Dither {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x9E3779B97F4A7C15u;

    explicit Dither(std::uint64_t seed = kDefaultSeed) : state_(seed) {}

    double next() { return uniform() + uniform(); }

private:
    // SplitMix64: fast, fully determined by the seed, and good enough for noise.
    double uniform() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1p-53 - 0.5;
    }

    std::uint64_t state_;
};

} // namespace Quavelle::Host
