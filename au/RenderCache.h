#pragma once

#include <CoreAudioTypes/CoreAudioTypes.h>

#include <vector>

namespace Quavelle {

// The output of the last render, so that a render at the same sample time again is answered
// with it: a host that feeds one output to two inputs pulls it twice, and both must hear the
// same slice. (Apple's SDK skips such a render, but an effect that processes in place then
// hands out its untouched output buffer.) allocate allocates; the rest is real-time safe.
class RenderCache {
public:
    // Room for `frames` frames of `buffers` one-channel buffers.
    void allocate(UInt32 buffers, UInt32 frames);
    void clear() noexcept { frames_ = 0; }

    // Keeps the `frames` frames `list` holds, and whether they were flagged as silence.
    void save(const AudioBufferList& list, UInt32 frames, bool silent) noexcept;
    // Copies what was kept into `list`'s buffers; false, changing nothing, when no slice of
    // `frames` frames is kept.
    bool restore(AudioBufferList& list, UInt32 frames, bool& silent) const noexcept;

private:
    std::vector<float> samples_;
    UInt32 buffers_ = 0;
    UInt32 capacity_ = 0;
    UInt32 frames_ = 0;
    bool silent_ = false;
};

} // namespace Quavelle
