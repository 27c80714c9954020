#pragma once

#include "dsp/ChorusConstants.h"

namespace Quavelle {

// The state of the rotation recurrences that stand in for the double sines of the eight
// oscillators' phase sums, one lane per oscillator. Anchors are real sines at the frame the
// recurrences start and every kSpan frames after it, so where a block is split into calls does
// not move them. A call re-anchors all lanes when any oscillator's phase, increment or offset
// is not the one the recurrence expects.
struct SineRecurrence {
    static constexpr int kLanes = kNumOscillators;
    static constexpr int kSpan = 256; // frames from one anchor to the next

    bool valid = false;
    int frame = 0; // the next frame, counted from the anchor
    // What the next call is expected to start from.
    float phase[kLanes] = {};
    float increment[kLanes] = {};
    float offset[kLanes] = {};

    // The ideal phase sum of the next frame: the sum at the anchor plus one increment a frame,
    // less a cycle at each phase wrap, carried in double.
    double idealSum[kLanes] = {};
    // 0.5 sin and pi cos of 2 pi times it, as the unit sine and its slope use them
    double halfSine[kLanes] = {};
    double piCosine[kLanes] = {};
    // sin and cos of 2 pi increment x the lane's step: the rotation from one step to the next
    double stepSine[kLanes] = {};
    double stepCosine[kLanes] = {};
};

} // namespace Quavelle
