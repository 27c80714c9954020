/*
 * Gives the host tests a reference for a render by running the chorus engine over the input slice
 * by slice, with no plug-in host in between.
 */
#include "EngineReference.h"

#include "dsp/QuavelleDSP.h"

#include <algorithm>

namespace Quavelle::Host {

Channels renderWithEngine(const Channels& input, double sampleRate, const EngineSettings& settings,
                          std::size_t block, bool monoAsStereo) {
    QuavelleDSP engine;
    engine.setSampleRate(sampleRate);
    engine.clearState();
    const bool stereo = input.size() == 2 || monoAsStereo;
    // Starts as a copy of the input, because the stereo path below works in place; with one input
    // channel both sides get it.
    Channels output(stereo ? 2 : 1, input[0]);
    if (input.size() == 2)
        output[1] = input[1];
    std::vector<float> discarded(block);
    const std::size_t frames = input[0].size();
    // The block must not be 0, or start would never advance.
    for (std::size_t start = 0; start < frames; start += block) {
        const int n = static_cast<int>(std::min(block, frames - start));
        Test::applyParams(engine, settings);
        float* left = output[0].data() + start;
        if (stereo) {
            float* right = output[1].data() + start;
            engine.processStereo(left, right, left, right, n);
        } else {
            engine.process(input[0].data() + start, left, discarded.data(), n);
        }
    }
    return output;
}

} // namespace Quavelle::Host
