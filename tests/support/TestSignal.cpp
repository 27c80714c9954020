/*
 * Evaluates every sine afresh from the frame index, so no phase error builds up over long signals,
 * and then adds one generator step of noise.
 */
#include "tests/support/TestSignal.h"

#include <cmath>
#include <numbers>

namespace Quavelle::Test {

std::vector<float> partialsWithNoise(std::size_t frames, std::initializer_list<Partial> partials,
                                     double noise, std::uint32_t seed) {
    std::vector<float> out(frames);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < frames; ++i) {
        double value = 0;
        for (const Partial& partial : partials)
            value += partial.amplitude * std::sin(2 * std::numbers::pi * partial.cyclesPerFrame *
                                                      static_cast<double>(i) +
                                                  partial.phase);
        // Relies on unsigned wrap-around modulo 2^32. It steps even when `noise` is 0; a shifted
        // state of 0x800000 gives fraction 0.5 and adds nothing.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits as a fraction in [0, 1), centred.
        value += 2 * noise * (static_cast<double>(state >> 8) * 0x1p-24 - 0.5);
        out[i] = static_cast<float>(value);
    }
    return out;
}

} // namespace Quavelle::Test
