#pragma once

#include "dsp/QuavelleDSP.h"
#include "params/ParamInfo.h"

#include <cstdint>

namespace Quavelle {

// Stores one parameter value, as the host set it, in the engine field it drives; the caller
// runs updateParameters afterwards. An unknown ID changes nothing. Real-time safe.
inline void storeEngineParameter(QuavelleDSP& engine, std::uint32_t id, float value) {
    switch (id) {
    case kParamRate:
        engine.rate = value;
        break;
    case kParamDepth:
        engine.depth = value;
        break;
    case kParamRandom:
        engine.random = value;
        break;
    case kParamMix:
        engine.mix = value;
        break;
    case kParamSpread:
        engine.spread = value;
        break;
    case kParamFeedback:
        engine.feedback = value;
        break;
    // Exactly 0.5 counts as off.
    case kParamAdvanced:
        engine.advanced = value > 0.5f;
        break;
    }
}

} // namespace Quavelle
