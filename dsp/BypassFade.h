#pragma once

#include "dsp/Glide.h"

namespace Quavelle {

// The engine's own bypass: the output crossfades from the processed signal to the input, and
// back; once it has reached the input the engine stands still. Coming back from there it starts
// again from silence, as after a reset, with its delay input faded in, so that no voice enters
// with a step when its delay reaches the new signal.
struct BypassFade {
    Glide level;  // 1: the processed output; 0: the input
    Glide resume; // the delay input's weight: 1, but for a fade-in after a start from silence
    // The next call takes the bypass flag at once: set by construction and preparation.
    bool settle = true;

    BypassFade() {
        level.jumpTo(1.0f);
        resume.jumpTo(1.0f);
    }

    void setLength(int frames) {
        level.setLength(frames);
        resume.setLength(frames);
    }
    void advance(int frames) {
        level.advance(frames);
        resume.advance(frames);
    }
    // The fade has reached the input and stays there.
    bool passingInput() const { return level.to == 0.0f && !level.moving(); }
    // From where the output is now up to the processed signal, the delay input from nothing.
    void fadeIn() {
        settle = false;
        resume.jumpTo(0.0f);
        resume.glideTo(1.0f);
        level.glideTo(1.0f);
    }
};

} // namespace Quavelle
