#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace Quavelle::Bench {

// What every plug-in is timed on: a strummed E minor chord of plucked strings, spread from left
// to right, with a little noise of each channel's own, kSeconds long; the timer plays it in a
// loop. Channels differ, so a stereo plug-in never sees the same signal on both inputs.
class MusicInput {
public:
    static constexpr std::size_t kChannels = 2;
    static constexpr double kSeconds = 2.0;

    explicit MusicInput(double sampleRate);

    std::size_t frames() const { return channels_[0].size(); }
    const float* channel(std::size_t index) const { return channels_[index].data(); }

private:
    std::array<std::vector<float>, kChannels> channels_;
};

} // namespace Quavelle::Bench
