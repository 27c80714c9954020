#pragma once

#include "dsp/Biquad.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusVoice.h"

#include <array>

namespace Quavelle {

// What the sample loop runs on besides the parameters: the voices (their delay lines, their
// oscillators and their copies of the settings), the filters and the feedback memory. Part of it
// is signal state, which a processing call moves on: the lines' samples and write indices, the
// oscillators' phases, the filters' z1 and z2 and the feedback memory. The rest, settings, only
// preparation and updateParameters change.
struct ChorusState {
    std::array<ChorusVoice, kNumVoices> voices;
    Biquad highPassL;
    Biquad highPassR;
    Biquad lowPassL;
    Biquad lowPassR;
    float feedbackL = 0.0f;
    float feedbackR = 0.0f;
};

// The signals around the filters, for kFilterRows.
enum class FilterSignal {
    kInputLeft,
    kInputRight,
    kWetLeft,
    kWetRight,
    kDryLeft,
    kDryRight,
    kFeedbackLeft,
    kFeedbackRight
};

// The engine's filters in the order the renderers keep them side by side (kNumFilters): what
// each filters and where its output goes. A filter that only stereo has stands idle in mono.
struct FilterRow {
    Biquad ChorusState::*filter = nullptr;
    FilterSignal input = FilterSignal::kInputLeft;
    FilterSignal output = FilterSignal::kDryLeft;
    bool stereoOnly = false;
};

inline constexpr FilterRow kFilterRows[kNumFilters] = {
    {&ChorusState::highPassL, FilterSignal::kInputLeft, FilterSignal::kDryLeft, false},
    {&ChorusState::highPassR, FilterSignal::kInputRight, FilterSignal::kDryRight, true},
    {&ChorusState::lowPassL, FilterSignal::kWetLeft, FilterSignal::kFeedbackLeft, false},
    {&ChorusState::lowPassR, FilterSignal::kWetRight, FilterSignal::kFeedbackRight, false},
};

} // namespace Quavelle
