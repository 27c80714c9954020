#pragma once

#include "bench/plugin/MusicInput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quavelle::Bench {

// One buffer for each audio port of a plug-in, connected once, and where in the music its
// inputs are: before every call the timer copies the next block of music into the inputs
// (input port i gets channel i of the music, a single input channel 0).
struct PortBuffers {
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::size_t musicPosition = 0;

    // Adds a buffer of `frames` samples and returns it; it stays where it is as others are added.
    float* addInput(std::uint32_t frames);
    float* addOutput(std::uint32_t frames);

    void feed(const MusicInput& music, std::uint32_t frames);
    // The largest magnitude in the outputs' first `frames` samples; NaN when any is not finite.
    float outputPeak(std::uint32_t frames) const;
};

} // namespace Quavelle::Bench
