#include "host/AudioFileWriter.h"

#include "host/AtomicOutputFile.h"
#include "host/HostError.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace Quavelle::Host {

AudioFileWriter::AudioFileWriter(AtomicOutputFile& output, const OutputFormat& format, int channels,
                                 double sampleRate, bool dithered)
    : format(format), channelCount(channels) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    info.format = format.sndfileFormat();
    const std::string what = format.describe() + " with " + std::to_string(channels) +
                             " channels at " + std::to_string(info.samplerate) + " Hz";
    if (!sf_format_check(&info))
        throw HostError("cannot write " + what);
    file = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file)
        throw HostError("cannot write " + what + " to '" + output.target().string() +
                        "': " + sf_strerror(nullptr));
    // The peak chunk carries the time of writing; without it equal renders give equal files.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if (format.sampleFormat != SampleFormat::Float32) {
        const int bits = format.sampleFormat == SampleFormat::Int16 ? 16 : 24;
        // Dither hides audible quantisation distortion; at 24 bits that distortion already
        // lies below any playback chain's own noise.
        quantizer.emplace(bits, dithered && bits < 24);
    }
}

AudioFileWriter::~AudioFileWriter() {
    if (file)
        sf_close(file);
}

void AudioFileWriter::write(const float* const* channelBuffers, std::size_t frames) {
    const std::size_t samples = frames * static_cast<std::size_t>(channelCount);
    for (int c = 0; c < channelCount; ++c)
        notANumber += static_cast<std::uint64_t>(std::count_if(
            channelBuffers[c], channelBuffers[c] + frames, [](float x) { return std::isnan(x); }));
    sf_count_t written = 0;
    switch (format.sampleFormat) {
    case SampleFormat::Float32:
        floats.resize(samples);
        for (std::size_t f = 0; f < frames; ++f)
            for (int c = 0; c < channelCount; ++c)
                floats[f * channelCount + c] = channelBuffers[c][f];
        written = sf_writef_float(file, floats.data(), static_cast<sf_count_t>(frames));
        break;
    case SampleFormat::Int16:
        shorts.resize(samples);
        for (std::size_t f = 0; f < frames; ++f)
            for (int c = 0; c < channelCount; ++c)
                shorts[f * channelCount + c] =
                    static_cast<short>(quantizer->quantize(channelBuffers[c][f]));
        written = sf_writef_short(file, shorts.data(), static_cast<sf_count_t>(frames));
        break;
    case SampleFormat::Int24:
        // libsndfile's int samples span 32 bits and keep the top 24.
        ints.resize(samples);
        for (std::size_t f = 0; f < frames; ++f)
            for (int c = 0; c < channelCount; ++c)
                ints[f * channelCount + c] = static_cast<int>(
                    static_cast<unsigned>(quantizer->quantize(channelBuffers[c][f])) << 8);
        written = sf_writef_int(file, ints.data(), static_cast<sf_count_t>(frames));
        break;
    }
    if (written != static_cast<sf_count_t>(frames))
        throw HostError(std::string("writing the output failed: ") + sf_strerror(file));
}

void AudioFileWriter::finish() {
    const int status = sf_close(file);
    file = nullptr;
    if (status != 0)
        throw HostError(std::string("finishing the output failed: ") + sf_error_number(status));
}

} // namespace Quavelle::Host
