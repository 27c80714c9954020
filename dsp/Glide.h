#pragma once

namespace Quavelle {

// A value that goes to a new target in a straight line over a fixed number of frames, then
// holds it exactly. Every renderer evaluates at() with the same float operations, so the value
// of a frame does not depend on how a block is split into calls.
struct Glide {
    float from = 0.0f;
    float delta = 0.0f; // to - from
    float to = 0.0f;
    int elapsed = 1; // frames since the glide began; from length on the value is `to`
    int length = 1;
    float perFrame = 1.0f; // 1 / length

    // The value once e frames of the glide are done; the first frame of a glide uses at(1).
    float at(int e) const {
        return e >= length ? to : from + delta * (static_cast<float>(e) * perFrame);
    }
    float current() const { return at(elapsed); }
    bool moving() const { return elapsed < length; }

    void setLength(int frames) {
        length = frames;
        perFrame = 1.0f / static_cast<float>(frames);
        elapsed = length;
    }
    void jumpTo(float target) {
        from = to = target;
        delta = 0.0f;
        elapsed = length;
    }
    // Heads for target from wherever the glide is now; a target it already has changes
    // nothing. Returns whether it changed.
    bool glideTo(float target) {
        if (target == to)
            return false;
        from = current();
        to = target;
        delta = to - from;
        elapsed = 0;
        return true;
    }
    void advance(int frames) { elapsed = frames >= length - elapsed ? length : elapsed + frames; }
    // One frame on, the value for it.
    float next() {
        advance(1);
        return current();
    }
};

} // namespace Quavelle
