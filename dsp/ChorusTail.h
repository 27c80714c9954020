#pragma once

#include "dsp/ChorusConstants.h"

#include <numbers>

namespace Quavelle {

// How long the chorus goes on sounding after its input stops, at the worst: what the component
// reports as its tail time. It follows from the engine's design values, at the largest
// feedback the parameters allow.
//
// The last input reaches the output through the longest delay (the longest base delay plus a
// full-depth sweep). With feedback, the delay lines take back the low-passed mid of the wet
// signal: the feedback times the wet scale times the four voices' pan gains, (cos a + sin a) / 2
// each, at most sqrt(2) / 2 (the low-pass has no gain above 1). That is the loop's worst-case
// gain per round trip, with every voice in phase, and each trip takes at most the longest
// delay. The tail ends when the loop has brought its level down by 120 dB: from the most the
// loop can build up over a full-scale input (1 / (1 - gain), about 22 dB at Feedback 0.5) to
// -100 dBFS, the level below which the host's own tail rendering counts the output as silence.
inline constexpr double kTailDecayFactor = 1e-6; // 120 dB

inline constexpr double kLongestDelaySeconds =
    (kBaseDelayMs[kNumVoices - 1] + kSweepHalfSpanMs) * kSecondsPerMs;

inline constexpr double kFeedbackLoopGain =
    kFeedbackRange.maximum * kWetScale * kNumVoices * (std::numbers::sqrt2 / 2.0);
static_assert(kFeedbackLoopGain < 1.0, "the feedback loop decays at the largest feedback");

// Round trips through the loop until its level has fallen by kTailDecayFactor.
constexpr int tailRoundTrips() {
    double level = 1.0;
    int trips = 0;
    while (level > kTailDecayFactor) {
        level *= kFeedbackLoopGain;
        ++trips;
    }
    return trips;
}

// The first pass through the longest delay, then the round trips: about 4.6 s.
inline constexpr double kTailSeconds = (1 + tailRoundTrips()) * kLongestDelaySeconds;

} // namespace Quavelle
