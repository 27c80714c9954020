#pragma once

#include "dsp/ChorusConstants.h"

namespace Quavelle {

// The engine's oscillators side by side: the delay sweeps of voices 0-3, then their pan drifts.
struct ChorusOscillators {
    float phase[kNumOscillators] = {};
    float increment[kNumOscillators] = {};
    float offset[kNumOscillators] = {};
};

} // namespace Quavelle
