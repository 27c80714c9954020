/*
 * Scales floats to integer steps, adds any dither before rounding, then clips and counts what lies
 * out of range.
 */
#include "host/SampleQuantizer.h"

#include <cmath>

namespace Quavelle::Host {

// For 16 bits the scale is 32768 and the limits are -32768 and 32767, so an undithered +1.0 clips.
SampleQuantizer::SampleQuantizer(int bits, bool dithered)
    : scale_(std::ldexp(1.0, bits - 1)), largest_(scale_ - 1.0), smallest_(-scale_),
      dithered_(dithered) {}

std::int32_t SampleQuantizer::quantize(float sample) {
    double value = static_cast<double>(sample) * scale_;
    if (dithered_)
        value += dither_.next();
    if (std::isnan(value))
        return 0;
    double rounded = std::nearbyint(value);
    if (rounded > largest_) {
        ++clipped_;
        rounded = largest_;
    } else if (rounded < smallest_) {
        ++clipped_;
        rounded = smallest_;
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace Quavelle::Host
