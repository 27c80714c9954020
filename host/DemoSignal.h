#pragma once

#include "host/AudioSource.h"

#include <vector>

namespace Quavelle::Host {

// The input `quavelle render` uses without an input file: four seconds of two strummed guitar
// chords (E minor, then C add9), plucked strings made by code, 48 kHz stereo with the strings
// spread from left to right, peaking at -6 dBFS. The same every time.
class DemoSignal final : public AudioSource {
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr double kSeconds = 4.0;

    DemoSignal();

    int channels() const override { return 2; }
    double sampleRate() const override { return kSampleRate; }
    std::int64_t frames() const override { return static_cast<std::int64_t>(left_.size()); }
    SampleFormat nativeFormat() const override { return SampleFormat::Int24; }
    std::size_t read(float* const* channelBuffers, std::size_t count) override;

private:
    std::vector<float> left_;
    std::vector<float> right_;
    std::size_t position_ = 0;
};

} // namespace Quavelle::Host
