/*
 * Tabulates one cycle of sines and cosines once, then gets each sine by turning the nearest grid
 * entry through the small angle left over.
 */
#include "dsp/SineTable.h"

#include <cmath>

namespace Quavelle {

namespace {

SineTable build() {
    SineTable t;
    // In long double, so each entry is the double nearest the true value.
    const long double twoPi = 6.283185307179586476925286766559L;
    for (int j = 0; j < SineTable::kSize; ++j) {
        const long double angle = twoPi * j / SineTable::kSize;
        t.sine[j] = static_cast<double>(std::sin(angle));
        t.cosine[j] = static_cast<double>(std::cos(angle));
    }
    return t;
}

const SineTable kTable = build();

} // namespace

const SineTable& SineTable::get() {
    return kTable;
}

double SineTable::sinCycles(double x) const {
    const double steps = x * kSize;
    const double nearest = std::nearbyint(steps);
    const double theta = (steps - nearest) * kRadiansPerStep;
    // The mask brings whole cycles and negative steps into 0..255, which needs kSize to be a power
    // of two: x = -0.25 gives step -64, hence entry 192, whose sine is -1.
    const int j = static_cast<int>(static_cast<long long>(nearest) & (kSize - 1));
    const double t2 = theta * theta;
    const double s = theta + theta * (t2 * (kSin3 + t2 * kSin5));
    const double c = 1.0 + t2 * (kCos2 + t2 * (kCos4 + t2 * kCos6));
    return sine[j] * c + cosine[j] * s;
}

} // namespace Quavelle
