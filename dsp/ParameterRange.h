#pragma once

namespace Quavelle {

// The values the engine works with for one parameter. The engine's parameter fields keep what
// was stored; where the engine uses a value it takes it clamped to the range, and a value that
// is not at or above the minimum, a NaN included, as the minimum.
struct ParameterRange {
    float minimum = 0.0f;
    float maximum = 1.0f;

    constexpr float clamp(float value) const {
        if (!(value >= minimum))
            return minimum;
        return value <= maximum ? value : maximum;
    }
};

} // namespace Quavelle
