#pragma once

namespace Quavelle {

// sin(2 pi x) for a phase x in cycles without a library call per value: x is split into the
// nearest of 256 grid points, whose sine and cosine come from the table, and a remainder of at
// most 1/512 cycle, whose sine and cosine short polynomials give to the last bits of a double.
// The result differs from the library's sine of the rounded product 2 pi x by a few units in
// the last place of a double; the value depends on x alone, so vector and scalar evaluations
// of the same x agree exactly.
struct SineTable {
    static constexpr int kSize = 256;
    // Phases at or beyond this magnitude lose the exact split; callers use the library there.
    static constexpr double kLargestPhase = 0x1p20;

    // Taylor coefficients for |theta| <= 2 pi / 512; the next terms are below 1e-17.
    static constexpr double kSin3 = -1.0 / 6.0;
    static constexpr double kSin5 = 1.0 / 120.0;
    static constexpr double kCos2 = -1.0 / 2.0;
    static constexpr double kCos4 = 1.0 / 24.0;
    static constexpr double kCos6 = -1.0 / 720.0;
    // 2 pi / kSize: the remainder in grid steps times this is the remainder angle.
    static constexpr double kRadiansPerStep = 6.283185307179586 / kSize;

    double sine[kSize] = {};
    double cosine[kSize] = {};

    // The table, filled before main runs.
    static const SineTable& get();

    // sin(2 pi x) for |x| < kLargestPhase, in the arithmetic the vector passes use.
    double sinCycles(double x) const;
};

} // namespace Quavelle
