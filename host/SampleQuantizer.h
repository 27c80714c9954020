#pragma once

#include "host/Dither.h"

#include <cstdint>

namespace Quavelle::Host {

// Turns float samples (full scale ±1) into signed integers of a given width, optionally with
// TPDF dither, and counts the samples that did not fit and were clipped. A sample that is not a
// number becomes 0; it is not a clipped one.
class SampleQuantizer {
public:
    SampleQuantizer(int bits, bool dithered);

    // A value in [-2^(bits-1), 2^(bits-1) - 1].
    std::int32_t quantize(float sample);

    // Out-of-range samples so far, infinities included.
    std::uint64_t clippedSamples() const { return clipped_; }

private:
    double scale_;
    double largest_;
    double smallest_;
    bool dithered_;
    Dither dither_;
    std::uint64_t clipped_ = 0;
};

} // namespace Quavelle::Host
