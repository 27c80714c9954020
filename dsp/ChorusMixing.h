#pragma once

#include "dsp/ChorusConstants.h"
#include "dsp/QuavelleDSP.h"

#include <cmath>

namespace Quavelle {

// The parameters a processing call reads on every frame, clamped to their ranges once a call,
// and the crossfade's loudness factor, which depends on mix alone.
struct ChorusMixing {
    float mix = 0.0f;
    float spread = 0.0f;
    float feedback = 0.0f;
    float loudness = 0.0f; // sin(pi mix) x kLoudnessBump, largest at mid mix

    static float loudnessFor(float mix) { return std::sin(mix * kPiSingle) * kLoudnessBump; }

    static ChorusMixing of(const QuavelleDSP& dsp) {
        const float mix = kMixRange.clamp(dsp.mix);
        return ChorusMixing{mix, kSpreadRange.clamp(dsp.spread), kFeedbackRange.clamp(dsp.feedback),
                            loudnessFor(mix)};
    }

    // The same with the loudness factor taken from cache where mix is the one it was made for.
    template <class Cache> static ChorusMixing of(const QuavelleDSP& dsp, Cache& cache) {
        const float mix = kMixRange.clamp(dsp.mix);
        if (!cache.valid || cache.mix != mix) {
            cache.mix = mix;
            cache.loudness = loudnessFor(mix);
            cache.valid = true;
        }
        return ChorusMixing{mix, kSpreadRange.clamp(dsp.spread), kFeedbackRange.clamp(dsp.feedback),
                            cache.loudness};
    }
};

} // namespace Quavelle
