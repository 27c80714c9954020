/*
 * Turns per-channel float buffers into interleaved samples of the chosen format and passes them to
 * libsndfile, which writes through the descriptor of an AtomicOutputFile. That object keeps the
 * descriptor, so this writer has to be finished before the output is finished or committed,
 * because closing the libsndfile handle can still write to it.
 */
#include "host/AudioFileWriter.h"

#include "host/AtomicOutputFile.h"
#include "host/HostError.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace Quavelle::Host {

AudioFileWriter::AudioFileWriter(AtomicOutputFile& output, const OutputFormat& format, int channels,
                                 double sampleRate, bool dithered)
    : format_(format), channelCount_(channels) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    info.format = format.sndfileFormat();
    const std::string what = format.describe() + " with " + std::to_string(channels) +
                             " channels at " + std::to_string(info.samplerate) + " Hz";
    if (!sf_format_check(&info))
        throw HostError("cannot write " + what);
    // SF_FALSE keeps sf_close() from closing the descriptor, which the output still has to sync
    // and close itself.
    file_ = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file_)
        throw HostError("cannot write " + what + " to '" + output.target().string() +
                        "': " + sf_strerror(nullptr));
    // The peak chunk carries the time of writing; without it equal renders give equal files.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Float output leaves quantizer_ empty; write() dereferences it only in the integer cases.
    if (format.sampleFormat != SampleFormat::Float32) {
        const int bits = format.sampleFormat == SampleFormat::Int16 ? 16 : 24;
        // Dither hides audible quantisation distortion; at 24 bits that distortion already
        // lies below any playback chain's own noise.
        quantizer_.emplace(bits, dithered && bits < 24);
    }
}

// Closes the handle only if finish() did not, and drops the status, since a destructor should not
// throw.
AudioFileWriter::~AudioFileWriter() {
    if (file_)
        sf_close(file_);
}

// Samples are converted frame by frame, channels in turn: in stereo, frame 3 of channel 1 lands at
// index 7.
template <class Sample, class Convert>
void AudioFileWriter::interleave(std::vector<Sample>& out, const float* const* channelBuffers,
                                 std::size_t frames, Convert convert) {
    out.resize(frames * static_cast<std::size_t>(channelCount_));
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channelCount_; ++c)
            out[f * channelCount_ + c] = convert(channelBuffers[c][f]);
}

void AudioFileWriter::write(const float* const* channelBuffers, std::size_t frames) {
    // Counted before conversion, because integer samples cannot represent NaN. The total runs
    // across calls, one per sample and channel.
    for (int c = 0; c < channelCount_; ++c)
        notANumber_ += static_cast<std::uint64_t>(std::count_if(
            channelBuffers[c], channelBuffers[c] + frames, [](float x) { return std::isnan(x); }));
    sf_count_t written = 0;
    const auto count = static_cast<sf_count_t>(frames);
    switch (format_.sampleFormat) {
    case SampleFormat::Float32:
        interleave(floats_, channelBuffers, frames, [](float x) { return x; });
        written = sf_writef_float(file_, floats_.data(), count);
        break;
    case SampleFormat::Int16:
        interleave(shorts_, channelBuffers, frames,
                   [this](float x) { return static_cast<short>(quantizer_->quantize(x)); });
        written = sf_writef_short(file_, shorts_.data(), count);
        break;
    case SampleFormat::Int24:
        // libsndfile's int samples span 32 bits and keep the top 24.
        interleave(ints_, channelBuffers, frames, [this](float x) {
            // The shift is done unsigned so that negative values keep their bit pattern: -1
            // becomes 0xFFFFFF00, which is -256.
            return static_cast<int>(static_cast<unsigned>(quantizer_->quantize(x)) << 8);
        });
        written = sf_writef_int(file_, ints_.data(), count);
        break;
    }
    if (written != static_cast<sf_count_t>(frames))
        throw HostError(std::string("writing the output failed: ") + sf_strerror(file_));
}

// Reports errors that surface only on closing. No write() may follow.
void AudioFileWriter::finish() {
    const int status = sf_close(file_);
    // Cleared before the status check, so that the destructor does not close the handle again when
    // this throws.
    file_ = nullptr;
    if (status != 0)
        throw HostError(std::string("finishing the output failed: ") + sf_error_number(status));
}

} // namespace Quavelle::Host
