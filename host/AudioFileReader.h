#pragma once

#include "host/AudioSource.h"

#include <filesystem>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Quavelle::Host {

// Reads a WAV, AIFF or FLAC file (anything libsndfile reads) as float samples.
class AudioFileReader final : public AudioSource {
public:
    // HostError when the file is missing, unreadable or not audio.
    explicit AudioFileReader(const std::filesystem::path& path);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int channels() const override { return channelCount; }
    double sampleRate() const override { return rate; }
    std::int64_t frames() const override { return frameCount; }
    SampleFormat nativeFormat() const override { return format; }
    std::size_t read(float* const* channelBuffers, std::size_t count) override;

private:
    std::filesystem::path path;
    int descriptor = -1;
    SNDFILE* file = nullptr;
    int channelCount = 0;
    double rate = 0.0;
    std::int64_t frameCount = 0;
    std::int64_t position = 0;
    SampleFormat format = SampleFormat::Int24;
    std::vector<float> interleaved;
};

} // namespace Quavelle::Host
