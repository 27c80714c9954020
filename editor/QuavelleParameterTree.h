#pragma once

#include <AudioToolbox/AUParameters.h>

#include <functional>
#include <memory>

// The editor's tree of the effect's parameters, from the parameter table: the main group, then
// the advanced group, addresses 0 to 6 in order. Each node starts at initialValue(address,
// default), which a bridge answers from its plug-in, or with the default when it cannot.
// No callbacks are installed, so nothing is written back. Main thread.
std::shared_ptr<AUParameterTree> createQuavelleParameterTree(
    const std::function<AUValue(AUParameterAddress address, AUValue defaultValue)>& initialValue);

// The footswitch's tree: the one parameter Bypass (params/ParamInfo.h, kParamBypass), starting
// at `bypassed`, which a bridge carries along its format's own road (the Audio Unit's bypass
// property, LV2's enabled port, a format's bypass parameter). No callbacks are installed.
std::shared_ptr<AUParameterTree> createQuavelleBypassTree(AUValue bypassed);
