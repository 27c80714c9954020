#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quavelle::Host {

// A Karplus-Strong string: a noise burst circulating in a delay loop whose averaging filter
// takes away the highs a little more on every pass. A first-order allpass supplies the
// fractional part of the period, so the string is in tune at any pitch.
class PluckedString {
public:
    PluckedString(double frequency, double sampleRate, double ringSeconds);

    // Fills the loop with a fresh, slightly softened noise burst from the given seed.
    void pluck(float amplitude, std::uint64_t seed);

    // From now on the string dies away within a few periods, like a string lifted off a fret.
    void damp();

    float next();

private:
    std::vector<float> loop_;
    std::size_t position_ = 0;
    float passGain_;
    float allpassCoefficient_;
    float previousOutput_ = 0.0f;
    float allpassInput_ = 0.0f;
    float allpassOutput_ = 0.0f;
};

} // namespace Quavelle::Host
