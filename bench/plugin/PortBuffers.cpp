/*
 * Holds a plug-in's audio buffers, fills the inputs with successive blocks of music and finds the
 * largest sample in the outputs.
 */
#include "bench/plugin/PortBuffers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quavelle::Bench {

float* PortBuffers::addInput(std::uint32_t frames) {
    // A moved vector keeps its storage, so earlier buffers stay connected where they are.
    return inputs.emplace_back(frames, 0.0f).data();
}

float* PortBuffers::addOutput(std::uint32_t frames) {
    return outputs.emplace_back(frames, 0.0f).data();
}

void PortBuffers::feed(const MusicInput& music, std::uint32_t frames) {
    // A block that would pass the end starts over instead of being split: at 48 kHz the music has
    // 96000 frames, so after 46 blocks of 2048 the position is 94208 and the next block begins at
    // 0.
    if (musicPosition + frames > music.frames())
        musicPosition = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const float* source = music.channel(i % MusicInput::kChannels) + musicPosition;
        std::copy(source, source + frames, inputs[i].begin());
    }
    musicPosition += frames;
}

float PortBuffers::outputPeak(std::uint32_t frames) const {
    float peak = 0.0f;
    for (const std::vector<float>& output : outputs) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            // std::max() would drop a NaN here and keep the old peak, so it has to be caught by
            // itself.
            if (!std::isfinite(output[i]))
                return std::numeric_limits<float>::quiet_NaN();
            peak = std::max(peak, std::fabs(output[i]));
        }
    }
    return peak;
}

} // namespace Quavelle::Bench
