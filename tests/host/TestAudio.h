#pragma once

#include <filesystem>
#include <vector>

namespace Quavelle::Host {

using Channels = std::vector<std::vector<float>>;

// An audio file as the tests see it: float samples per channel, the rate and libsndfile's
// format word.
struct TestAudio {
    Channels channels;
    int sampleRate = 48000;
    int format = 0;
};

// Writes float channels with libsndfile in the given format (major | subtype).
void writeTestAudio(const std::filesystem::path& path, const Channels& channels, int sampleRate,
                    int format);

// Writes the channels as writeTestAudio does, then cuts the file after its first `keptFrames`
// frames, so that its header promises more than it holds (for containers that end with their
// samples, as libsndfile writes them).
void writeTruncatedTestAudio(const std::filesystem::path& path, const Channels& channels,
                             int sampleRate, int format, std::size_t keptFrames);

// Reads a file back; samples come normalised to full scale ±1 (integer files divided by
// 2^(bits-1), exactly).
TestAudio readTestAudio(const std::filesystem::path& path);

// Integer samples of a 16- or 24-bit file, unscaled.
std::vector<std::vector<int>> readIntegerSamples(const std::filesystem::path& path, int bits);

// Deterministic test material: sines of different pitch per channel plus a little noise.
Channels testSignal(int channels, std::size_t frames, double sampleRate, float amplitude);

} // namespace Quavelle::Host
