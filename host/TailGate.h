#pragma once

#include <cstddef>
#include <vector>

namespace Quavelle::Host {

class AudioFileWriter;

// Ends an automatic tail where it falls silent: rendered frames pass to the writer up to the
// last one at or above the threshold on any channel, and the quiet frames after it are held
// back until a louder one follows or enough of them show the tail has died away.
class TailGate {
public:
    TailGate(int channels, std::size_t quietFrames, float threshold);

    // Takes one rendered slice; writes whatever a loud frame in it lets through.
    void take(const float* const* slice, std::size_t frames, AudioFileWriter& writer);

    // The last `quietFrames` frames were all below the threshold.
    bool settled() const { return held() >= quietFrames_; }

    // Frames written so far.
    std::size_t passed() const { return passed_; }

private:
    bool loud(const float* const* slice, std::size_t frame) const;
    std::size_t held() const { return quiet_.front().size(); }

    std::vector<std::vector<float>> quiet_; // the held-back frames, per channel
    std::vector<const float*> pointers_;    // to them, for the writer
    std::size_t quietFrames_;
    float threshold_;
    std::size_t passed_ = 0;
};

} // namespace Quavelle::Host
