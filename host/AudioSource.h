#pragma once

#include "host/SampleFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quavelle::Host {

// Audio that a render reads slice by slice: one float buffer per channel, full scale ±1.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    virtual int channels() const = 0;
    virtual double sampleRate() const = 0;
    virtual std::int64_t frames() const = 0;

    // The encoding an output written from this source keeps unless told otherwise.
    virtual SampleFormat nativeFormat() const = 0;

    // Fills up to `count` frames of each channel buffer; returns how many, fewer only at the end.
    virtual std::size_t read(float* const* channelBuffers, std::size_t count) = 0;

    // Empty, or what the source could not deliver of what it promised, for a warning.
    virtual std::string shortfall() const { return {}; }
};

} // namespace Quavelle::Host
