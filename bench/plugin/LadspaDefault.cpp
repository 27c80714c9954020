/*
 * Turns a port's range hint into one starting value: the flags settle the bounds and the kind of
 * scale, then the default bits pick an end, a weighted point between the ends or a fixed number.
 */
#include "bench/plugin/LadspaDefault.h"

#include <cmath>

namespace Quavelle::Bench {

namespace {

// The point `weight` of the way from `lower` to `upper`.
double between(double lower, double upper, double weight, bool logarithmic) {
    // A logarithm needs positive bounds, so others fall through to the linear formula. From 20 to
    // 20000 at weight 0.5 this gives about 632, where the linear one gives 10010.
    if (logarithmic && lower > 0.0 && upper > 0.0)
        return std::exp(std::log(lower) * (1.0 - weight) + std::log(upper) * weight);
    return lower * (1.0 - weight) + upper * weight;
}

} // namespace

float ladspaDefault(const LADSPA_PortRangeHint& hint, double sampleRate) {
    const LADSPA_PortRangeHintDescriptor flags = hint.HintDescriptor;
    // With the sample rate hint a bound is a fraction of the rate: 0.5 at 48000 becomes 24000.
    const double scale = LADSPA_IS_HINT_SAMPLE_RATE(flags) ? sampleRate : 1.0;
    const double lower = LADSPA_IS_HINT_BOUNDED_BELOW(flags) ? hint.LowerBound * scale : 0.0;
    const double upper = hint.UpperBound * scale;
    const bool logarithmic = LADSPA_IS_HINT_LOGARITHMIC(flags);
    switch (flags & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM:
        return static_cast<float>(lower);
    case LADSPA_HINT_DEFAULT_LOW:
        return static_cast<float>(between(lower, upper, 0.25, logarithmic));
    case LADSPA_HINT_DEFAULT_MIDDLE:
        return static_cast<float>(between(lower, upper, 0.5, logarithmic));
    case LADSPA_HINT_DEFAULT_HIGH:
        return static_cast<float>(between(lower, upper, 0.75, logarithmic));
    case LADSPA_HINT_DEFAULT_MAXIMUM:
        return static_cast<float>(upper);
    // The fixed defaults ignore the bounds and the sample rate scale.
    case LADSPA_HINT_DEFAULT_0:
        return 0.0f;
    case LADSPA_HINT_DEFAULT_1:
        return 1.0f;
    case LADSPA_HINT_DEFAULT_100:
        return 100.0f;
    case LADSPA_HINT_DEFAULT_440:
        return 440.0f;
    default:
        return static_cast<float>(lower);
    }
}

} // namespace Quavelle::Bench
