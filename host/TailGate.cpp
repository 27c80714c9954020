#include "host/TailGate.h"

#include "host/AudioFileWriter.h"

#include <cmath>

namespace Quavelle::Host {

TailGate::TailGate(int channels, std::size_t quietFrames, float threshold)
    : quiet_(static_cast<std::size_t>(channels)), pointers_(static_cast<std::size_t>(channels)),
      quietFrames_(quietFrames), threshold_(threshold) {}

bool TailGate::loud(const float* const* slice, std::size_t frame) const {
    for (std::size_t c = 0; c < quiet_.size(); ++c)
        // A sample that is not a number counts as loud: it is not silence.
        if (!(std::fabs(slice[c][frame]) < threshold_))
            return true;
    return false;
}

void TailGate::take(const float* const* slice, std::size_t frames, AudioFileWriter& writer) {
    std::size_t through = 0; // frames of the slice up to and including its last loud one
    for (std::size_t frame = frames; frame > 0; --frame)
        if (loud(slice, frame - 1)) {
            through = frame;
            break;
        }
    if (through > 0) {
        if (held() > 0) {
            for (std::size_t c = 0; c < quiet_.size(); ++c)
                pointers_[c] = quiet_[c].data();
            writer.write(pointers_.data(), held());
            passed_ += held();
            for (auto& channel : quiet_)
                channel.clear();
        }
        writer.write(slice, through);
        passed_ += through;
    }
    for (std::size_t c = 0; c < quiet_.size(); ++c)
        quiet_[c].insert(quiet_[c].end(), slice[c] + through, slice[c] + frames);
}

} // namespace Quavelle::Host
