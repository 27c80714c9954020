#pragma once

#include "dsp/DelayLine.h"
#include "dsp/Lfo.h"

namespace Quavelle {

// One chorus voice: a delay line read at a swept delay and panned at a drifting angle.
struct ChorusVoice {
    DelayLine delay;
    Lfo lfo;   // sweeps the delay time
    Lfo drift; // sweeps the pan position
    float baseDelayMs = 0.0f;
    float depth = 0.5f;
    float random = 0.5f;
};

} // namespace Quavelle
