#pragma once

#include "dsp/Biquad.h"
#include "dsp/ChorusConstants.h"
#include "dsp/QuavelleDSP.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

    // After a call of frames frames, with the verdict on the feedback memory and the filters'
    // states (statesWithin: a renderer that holds them in its own form checks them there).
    // Every delay line is written the same delay inputs, so the slots this call wrote into
    // voice 0's line stand for all four; the rest of each line was checked by the calls that
    // wrote it. withinRun(samples, count) checks a run of floats.
    template <class Within>
    static void afterCall(QuavelleDSP& dsp, int frames, bool statesWithin, Within withinRun) {
        if (!(statesWithin && linesWithin(dsp, frames, withinRun)))
            clearSignal(dsp);
    }

    static void afterCall(QuavelleDSP& dsp, int frames) {
        afterCall(dsp, frames, statesWithin(dsp),
                  [](const float* x, std::size_t count) { return within(x, count); });
    }

    static bool within(const Biquad& f) { return within(f.z1) && within(f.z2); }

    static bool statesWithin(const QuavelleDSP& dsp) {
        bool inside = within(dsp.feedbackL) && within(dsp.feedbackR);
        for (const Biquad* f : {&dsp.highPassL, &dsp.highPassR, &dsp.lowPassL, &dsp.lowPassR})
            inside = inside && within(*f);
        return inside;
    }

private:
    template <class Within>
    static bool linesWithin(const QuavelleDSP& dsp, int frames, Within withinRun) {
        const std::vector<float>& line = dsp.voices[0].delay.buffer;
        const std::size_t length = line.size();
        const std::size_t end = dsp.voices[0].delay.writeIndex;
        const std::size_t count = std::min(static_cast<std::size_t>(frames), length);
        if (count <= end)
            return withinRun(line.data() + end - count, count);
        return withinRun(line.data(), end) &&
               withinRun(line.data() + length - (count - end), count - end);
    }

    static void clearSignal(QuavelleDSP& dsp) {
        for (ChorusVoice& v : dsp.voices)
            std::fill(v.delay.buffer.begin(), v.delay.buffer.end(), 0.0f);
        dsp.highPassL.clear();
        dsp.highPassR.clear();
        dsp.lowPassL.clear();
        dsp.lowPassR.clear();
        dsp.feedbackL = 0.0f;
        dsp.feedbackR = 0.0f;
    }
};

} // namespace Quavelle
