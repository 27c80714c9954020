#pragma once

namespace Quavelle {

// Second-order section in transposed direct form II. a1 and a2 are stored already divided by
// a0; a constructed biquad passes its input unchanged.
struct Biquad {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double z1 = 0.0;
    double z2 = 0.0;

    // Output for input x from the current state, before the state advances.
    double output(double x) const { return b0 * x + z1; }

    // Advances the state with the input x and the output y that output(x) gave.
    void advance(double x, double y) {
        z1 = b1 * x + z2 - a1 * y;
        z2 = b2 * x - a2 * y;
    }

    void clear() { z1 = z2 = 0.0; }

    void copyCoefficientsFrom(const Biquad& other) {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }
};

} // namespace Quavelle
