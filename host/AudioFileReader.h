#pragma once

#include "host/AudioSource.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Quavelle::Host {

// Reads a mono or stereo WAV, AIFF or FLAC file (anything libsndfile reads) as float samples.
// An input that is not a file (a pipe, /dev/stdin) is read from a copy, as a file is.
//
// A file that holds fewer frames than its header says is truncated. Refused, that is a
// HostError naming both counts: at once where the container tells, when reading stops early
// elsewhere (FLAC). Allowed, the frames that are there are read and shortfall() says
// what was missing.
class AudioFileReader final : public AudioSource {
public:
    static constexpr int kMaximumChannels = 2;
    // frames() of a stream that does not say how long it is; it ends where its data does.
    static constexpr std::int64_t kUnknownLength = INT64_MAX;

    enum class Truncated { Refused, Allowed };

    // HostError when the file is missing, unreadable, not audio, has more than
    // kMaximumChannels channels, or is truncated and that is refused.
    AudioFileReader(const std::filesystem::path& path, Truncated truncated);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int channels() const override { return channelCount_; }
    double sampleRate() const override { return rate_; }
    std::int64_t frames() const override { return frameCount_; }
    SampleFormat nativeFormat() const override { return format_; }
    std::size_t read(float* const* channelBuffers, std::size_t count) override;
    // What an allowed truncation left out, in the words of the refusal.
    std::string shortfall() const override { return shortfall_; }

private:
    // Refuses, or notes and goes on with `found` frames.
    void truncatedAt(std::int64_t declared, std::int64_t found, const std::string& how);

    std::filesystem::path path_;
    Truncated truncated_;
    SNDFILE* file_ = nullptr;
    int channelCount_ = 0;
    double rate_ = 0.0;
    std::int64_t frameCount_ = 0;
    std::int64_t position_ = 0;
    SampleFormat format_ = SampleFormat::Int24;
    std::vector<float> interleaved_;
    std::string shortfall_;
};

} // namespace Quavelle::Host
