#pragma once

#include "dsp/ChorusConstants.h"
#include "dsp/Glide.h"

#include <array>
#include <cstdint>

namespace Quavelle {

// The glides of what the sample loop reads on every frame: Mix, Spread and Feedback of the
// engine, and Depth and Random (the width of the pan swing; the drift's speed follows at once,
// its phase running on) of each voice. Their targets are the engine's parameter fields and the
// voices' copies, read at the start of every processing call.
struct ChorusGlides {
    Glide mix;
    Glide spread;
    Glide feedback;
    std::array<Glide, kNumVoices> depth;
    std::array<Glide, kNumVoices> random;
    // The next call takes every target at once: set by preparation and clearState.
    bool settle = true;
    // Counts the changes of course of the voices' glides, which the modulation depends on.
    std::uint64_t version = 0;
    // Whether any glide moves, as the last call found them.
    bool moving = false;
    // The targets' fields as the last call read them, bit for bit: mix, spread, feedback, then
    // each voice's depth and random. Unchanged fields need no following.
    std::array<float, 3 + 2 * kNumVoices> seen{};

    template <class F> void forEach(F f) {
        f(mix);
        f(spread);
        f(feedback);
        for (Glide& g : depth)
            f(g);
        for (Glide& g : random)
            f(g);
    }

    void setLength(int frames) {
        forEach([frames](Glide& g) { g.setLength(frames); });
        ++version;
    }
    void advance(int frames) {
        if (!moving)
            return;
        moving = false;
        forEach([this, frames](Glide& g) {
            g.advance(frames);
            moving = moving || g.moving();
        });
    }
};

} // namespace Quavelle
