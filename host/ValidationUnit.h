#pragma once

#include "host/PluginHost.h"
#include "host/UnitHandle.h"

#include <AudioToolbox/AudioToolbox.h>

#include <cstddef>
#include <vector>

namespace Quavelle::Host {

// One instance of a plug-in under validation, driven slice by slice the way hosts drive it in
// their graphs: every render names its sample time and says whose buffers receive the output,
// and the input comes from a render callback, whose flags and status a check chooses, or from
// another unit's output through a connection.
class ValidationUnit {
public:
    using Channels = std::vector<std::vector<float>>;

    struct Slice {
        OSStatus status = noErr;
        AudioUnitRenderActionFlags flags = 0;
        Channels output;
        // Whether the output came back in buffers the unit supplied.
        bool unitBuffers = false;
    };

    // Opens an instance with `channels` channels at `sampleRate` on both buses, its input fed
    // from `signal` (one buffer per channel, read at each render's sample time, silence past
    // its end). The unit is not initialized; the signal must outlive every render.
    ValidationUnit(const PluginHost& plugin, int channels, double sampleRate,
                   const Channels& signal);
    ValidationUnit(const ValidationUnit&) = delete;
    ValidationUnit& operator=(const ValidationUnit&) = delete;

    UnitHandle& unit() { return unit_; }

    // Takes the input from output 0 of `upstream` instead of the callback.
    void connectTo(const ValidationUnit& upstream);
    // What the callback adds to the render flags, and the status it answers, from now on.
    void setInputFlags(AudioUnitRenderActionFlags flags) { inputFlags_ = flags; }
    void setInputStatus(OSStatus status) { inputStatus_ = status; }

    // Renders `frames` frames at `sampleTime`, into buffers of the caller's or with null data
    // pointers for the unit to fill in.
    Slice render(double sampleTime, UInt32 frames, bool callerBuffers = true);

    std::size_t pulls() const { return pulls_; }

private:
    static OSStatus deliverInput(void* refCon, AudioUnitRenderActionFlags* flags,
                                 const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                                 AudioBufferList* data);

    UnitHandle unit_;
    int channelCount_;
    const Channels& signal_;
    AudioUnitRenderActionFlags inputFlags_ = 0;
    OSStatus inputStatus_ = noErr;
    std::size_t pulls_ = 0;
};

} // namespace Quavelle::Host
