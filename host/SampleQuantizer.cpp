#include "host/SampleQuantizer.h"

#include <cmath>

namespace Quavelle::Host {

SampleQuantizer::SampleQuantizer(int bits, bool dithered)
    : scale(std::ldexp(1.0, bits - 1)), largest(scale - 1.0), smallest(-scale), dithered(dithered) {
}

std::int32_t SampleQuantizer::quantize(float sample) {
    double value = static_cast<double>(sample) * scale;
    if (dithered)
        value += dither.next();
    if (std::isnan(value))
        return 0;
    double rounded = std::nearbyint(value);
    if (rounded > largest) {
        ++clipped;
        rounded = largest;
    } else if (rounded < smallest) {
        ++clipped;
        rounded = smallest;
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace Quavelle::Host
