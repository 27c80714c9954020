#pragma once

#include "host/UnitHandle.h"

#include <AudioToolbox/AudioToolbox.h>

#include <cstddef>
#include <vector>

namespace Quavelle::Host {

// Drives an effect unit the way a host's render loop does: 32-bit float non-interleaved
// buffers on one input and one output bus, input delivered through the render callback, one
// AudioUnitRender call per slice with the sample time advancing every call.
class UnitRenderer {
public:
    // Sets the stream formats, raises the unit's maximum frames per slice to `maxSlice` when
    // it is lower, and installs the input callback. The unit must be uninitialised; the
    // renderer must outlive every render call on it.
    UnitRenderer(UnitHandle& unit, int channels, double sampleRate, UInt32 maxSlice);
    UnitRenderer(const UnitRenderer&) = delete;
    UnitRenderer& operator=(const UnitRenderer&) = delete;

    // Renders `frames` frames of `input` (one buffer per channel) into `output`. Returns the
    // unit's status; the output is meaningful only for noErr.
    OSStatus render(float* const* input, float* const* output, UInt32 frames);

    // What the unit asked the callback for: calls and the largest request, for checks.
    std::size_t pullCount() const { return pulls_; }
    UInt32 largestPull() const { return largest_; }

    // Starts the time line again at sample 0, as after a reset.
    void rewind() { sampleTime_ = 0.0; }

private:
    static OSStatus deliverInput(void* refCon, AudioUnitRenderActionFlags* flags,
                                 const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                                 AudioBufferList* data);

    UnitHandle& unit_;
    int channelCount_;
    std::vector<std::byte> outputListStorage_;
    float* const* currentInput_ = nullptr;
    UInt32 currentFrames_ = 0;
    double sampleTime_ = 0.0;
    std::size_t pulls_ = 0;
    UInt32 largest_ = 0;
};

} // namespace Quavelle::Host
