#pragma once

#include <cstdint>
#include <vector>

namespace Quavelle {

// Circular sample memory of one voice. Only resizing allocates; the sample loop just indexes.
struct DelayLine {
    double sampleRate = 44100.0;
    std::vector<float> buffer;
    std::uint64_t writeIndex = 0;
};

} // namespace Quavelle
