#pragma once

#include "params/ParamInfo.h"

#include <cstdint>

namespace Quavelle {

// Which parameter each knob of the editor panel turns, in the order the panel creates them,
// which is the order of its knob subviews: the three large knobs of basic mode, then the six
// small labelled knobs of advanced mode. The panel lays them out; a host finds them by it.
struct PanelKnob {
    std::uint32_t param = kParamRate;
    bool large = false;
};

// clang-format off
constexpr PanelKnob kPanelKnobs[] = {
    {kParamRate, true},  {kParamDepth, true},  {kParamRandom, true},
    {kParamRate, false}, {kParamDepth, false}, {kParamRandom, false},
    {kParamMix, false},  {kParamSpread, false}, {kParamFeedback, false},
};
// clang-format on

} // namespace Quavelle
