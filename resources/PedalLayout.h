#pragma once

// Where the pedal artwork puts the parts the editor brings to life, in the artwork's points
// (origin at the top-left corner, y downwards). The artwork tool draws them here and the editor
// lays its controls over them, so the two cannot drift apart.
namespace Quavelle::PedalLayout {

constexpr double kWidth = 400.0;
constexpr double kHeight = 540.0;

struct Circle {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

// The status LED: its chrome bezel, and the glow around it while it is lit.
constexpr Circle kLed{200.0, 300.0, 8.0};
constexpr double kLedGlowRadius = 26.0;
// The footswitch's washer, the part a foot (or a click) lands on.
constexpr Circle kFootswitch{200.0, 420.0, 32.0};

// The square around the LED that the picture of the unlit LED covers: the glow and a margin in
// which the lit and the unlit pictures are the same.
constexpr double kLedPatchHalfSize = 30.0;
static_assert(kLedPatchHalfSize > kLedGlowRadius);

// Resource names (type png): the artwork, and the square of its LED unlit.
constexpr char kPedalResource[] = "quavella";
constexpr char kLedOffResource[] = "quavella-led-off";

} // namespace Quavelle::PedalLayout
