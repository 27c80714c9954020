#pragma once

#include <array>

namespace Quavelle {

// Fixed design values of the chorus, shared by the engine and its tests.

inline constexpr std::array<float, 4> kBaseDelayMs = {7.0f, 12.0f, 18.0f, 25.0f};
// The four sweeps run a quarter cycle apart.
inline constexpr std::array<float, 4> kSweepPhaseOffset = {0.0f, 0.25f, 0.5f, 0.75f};
// 0.85 + 0.1 i evaluated in single precision: 0.95000005, 1.0500001 and 1.1500001, which are
// not the nearest floats to 0.95, 1.05 and 1.15.
inline constexpr std::array<float, 4> kDriftRateFactor = {0.85f + 0.1f * 0.0f, 0.85f + 0.1f * 1.0f,
                                                          0.85f + 0.1f * 2.0f, 0.85f + 0.1f * 3.0f};

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;
inline constexpr float kPiSingle = 3.1415927f;

// 2 pi f for the 10 Hz input high-pass and the 8 kHz feedback low-pass; divided by the rate.
inline constexpr double kHighPassOmegaTimesRate = 62.83185307179586;
inline constexpr double kLowPassOmegaTimesRate = 50265.48245743669;
// 1 / (2 Q) with Q = 0.707 (not 1/sqrt 2).
inline constexpr double kAlphaPerSine = 0.7072135785007072;

inline constexpr float kWetScale = 0.65f;

} // namespace Quavelle
