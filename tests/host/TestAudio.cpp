/*
 * Writes and reads the audio files of the tests through libsndfile and makes their input signals.
 * Callers hold one vector per channel while libsndfile takes and gives interleaved frames, so
 * sample f of channel c moves to and from position f * channels + c. A file that cannot be opened
 * ends in an exception.
 */
#include "TestAudio.h"

#include "tests/support/TestSignal.h"

#include <sndfile.h>

#include <stdexcept>

namespace Quavelle::Host {

// Needs at least one channel, and the others at least as long as the first, whose length sets the
// frame count.
void writeTestAudio(const std::filesystem::path& path, const Channels& channels, int sampleRate,
                    int format) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(channels.size());
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // There is no handle after a failed open, so the null argument asks libsndfile for the error
    // of that open.
    if (!file)
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    const std::size_t frames = channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels.size(); ++c)
            interleaved[f * channels.size() + c] = channels[c][f];
    // Keep values beyond full scale intact in float files; the tests make clipping happen.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

void writeTruncatedTestAudio(const std::filesystem::path& path, const Channels& channels,
                             int sampleRate, int format, std::size_t keptFrames) {
    writeTestAudio(path, channels, sampleRate, format);
    std::size_t bytesPerSample = 4;
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
        bytesPerSample = 2;
    else if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24)
        bytesPerSample = 3;
    // Of 6000 stereo float frames with 2500 kept, 3500 * 2 * 4 = 28000 bytes go. This fits
    // uncompressed formats whose samples end the file, and keptFrames must not exceed the length,
    // as the subtraction is unsigned.
    const std::size_t dropped =
        (channels[0].size() - keptFrames) * channels.size() * bytesPerSample;
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - dropped);
}

namespace {

// A file's samples per channel, as libsndfile's `read` for T gives them, and its header.
template <class T, class Read>
std::vector<std::vector<T>> readChannels(const std::filesystem::path& path, SF_INFO& info,
                                         Read read) {
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        throw std::runtime_error("cannot read " + path.string() + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<std::size_t>(info.frames);
    std::vector<T> interleaved(frames * static_cast<std::size_t>(info.channels));
    read(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<std::vector<T>> channels(static_cast<std::size_t>(info.channels),
                                         std::vector<T>(frames));
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels.size(); ++c)
            channels[c][f] = interleaved[f * channels.size() + c];
    return channels;
}

} // namespace

TestAudio readTestAudio(const std::filesystem::path& path) {
    SF_INFO info{};
    TestAudio audio;
    audio.channels = readChannels<float>(path, info, sf_readf_float);
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    return audio;
}

std::vector<std::vector<int>> readIntegerSamples(const std::filesystem::path& path, int bits) {
    SF_INFO info{};
    std::vector<std::vector<int>> channels = readChannels<int>(path, info, sf_readf_int);
    // libsndfile scales integers to the full 32 bits: a 16-bit 16384 arrives as 1073741824, and
    // shifting right by 32 - 16 restores it. The shift keeps the sign, so -32768 comes back too.
    for (auto& channel : channels)
        for (int& sample : channel)
            sample >>= 32 - bits;
    return channels;
}

// Channels differ in frequency, 220 Hz then 330 Hz, and in noise seed, so swapped channels show
// up; the fixed seeds make each call repeatable.
Channels testSignal(int channels, std::size_t frames, double sampleRate, float amplitude) {
    Channels signal;
    for (int c = 0; c < channels; ++c)
        signal.push_back(
            Test::partialsWithNoise(frames, {{0.9 * amplitude, (220.0 + 110.0 * c) / sampleRate}},
                                    0.05 * amplitude, 12345u + static_cast<std::uint32_t>(c)));
    return signal;
}

} // namespace Quavelle::Host
