#pragma once

#include "dsp/Biquad.h"
#include "dsp/ChorusConstants.h"
#include "dsp/ChorusState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Quavelle {

// Keeps one bad sample from silencing the engine for good. An input sample that is not finite
// or beyond kInputLimit enters as silence, and a processing call that leaves any state
// non-finite or beyond kStateLimit (state written from outside can be) clears the signal memory
// at its end: delay lines, filter states and feedback. The oscillators run on, so the next call
// sounds exactly like an engine that has heard nothing but silence.
class SignalGuard {
public:
    static float input(float x) { return std::fabs(x) <= kInputLimit ? x : 0.0f; }

    static bool within(double x) { return std::fabs(x) <= static_cast<double>(kStateLimit); }

    // Whether count floats stay within the limit; NaN does not.
    static bool within(const float* x, std::size_t count) {
        bool inside = true;
        for (std::size_t n = 0; n < count; ++n)
            inside &= std::fabs(x[n]) <= kStateLimit;
        return inside;
    }

    // Whether the slots the last frames frames wrote into a line, the last of them before
    // writeIndex, lie within the limit: withinRun(samples, count) checks a run of floats. Every
    // delay line is written the same delay inputs, so voice 0's line stands for all four; the
    // rest of each line was checked by the calls that wrote it.
    template <class Within>
    static bool writtenWithin(const float* line, std::size_t length, std::size_t writeIndex,
                              int frames, Within withinRun) {
        const std::size_t count = std::min(static_cast<std::size_t>(frames), length);
        if (count <= writeIndex)
            return withinRun(line + writeIndex - count, count);
        return withinRun(line, writeIndex) &&
               withinRun(line + length - (count - writeIndex), count - writeIndex);
    }

    // After a call of frames frames on the state as it stands.
    static void afterCall(ChorusState& state, int frames) {
        const DelayLine& line = state.voices[0].delay;
        if (!(statesWithin(state) &&
              writtenWithin(line.buffer.data(), line.buffer.size(), line.writeIndex, frames,
                            [](const float* x, std::size_t count) { return within(x, count); })))
            clearSignal(state);
    }

    static bool within(const Biquad& f) { return within(f.z1) && within(f.z2); }

    static bool statesWithin(const ChorusState& state) {
        bool inside = within(state.feedbackL) && within(state.feedbackR);
        for (const FilterRow& row : kFilterRows)
            inside = inside && within(state.*row.filter);
        return inside;
    }

    static void clearSignal(ChorusState& state) {
        for (ChorusVoice& v : state.voices)
            std::fill(v.delay.buffer.begin(), v.delay.buffer.end(), 0.0f);
        for (const FilterRow& row : kFilterRows)
            (state.*row.filter).clear();
        state.feedbackL = 0.0f;
        state.feedbackR = 0.0f;
    }
};

} // namespace Quavelle
