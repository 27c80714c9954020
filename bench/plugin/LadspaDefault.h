#pragma once

#include <ladspa.h>

namespace Quavelle::Bench {

// The value a LADSPA host gives a control input by default, from its range hint as ladspa.h
// describes it: bounds scaled by the sample rate where the hint says so, the low, middle and
// high points taken on a logarithmic scale for logarithmic ports; the lower bound (else 0) for a
// port that names no default.
float ladspaDefault(const LADSPA_PortRangeHint& hint, double sampleRate);

} // namespace Quavelle::Bench
