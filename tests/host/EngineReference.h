#pragma once

#include "TestAudio.h"
#include "tests/dsp/ChorusTestSupport.h"

namespace Quavelle::Host {

// The parameter values, at their defaults.
using EngineSettings = Test::Params;

// What the effect should make of `input`: the chorus engine driven directly, prepared and
// cleared as the effect does when initialised, given the settings before every slice of
// `block` frames. Two channels run in stereo; one channel runs the mono path, or, with
// `monoAsStereo`, the stereo path with the input on both sides.
Channels renderWithEngine(const Channels& input, double sampleRate, const EngineSettings& settings,
                          std::size_t block, bool monoAsStereo = false);

} // namespace Quavelle::Host
