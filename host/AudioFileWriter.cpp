/*
 * Interleaves per-channel float slices, converts them to the output's encoding and passes them to
 * libsndfile, which writes through the descriptor of an AtomicOutputFile. Calls go in the order
 * construct, write as often as needed, then finish, which closes the handle that write depends on.
 * written_ counts the frames stored so far; it enforces the frame limit and is later compared with
 * the header read back. That check uses the output's descriptor, so finish must run before the
 * output's own finish or commit closes it.
 */
#include "host/AudioFileWriter.h"

#include "host/AtomicOutputFile.h"
#include "host/HostError.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace Quavelle::Host {

AudioFileWriter::AudioFileWriter(AtomicOutputFile& output, const OutputFormat& format, int channels,
                                 double sampleRate, bool dithered, std::int64_t frameLimit)
    : output_(output), format_(format), channelCount_(channels),
      sampleRate_(static_cast<int>(sampleRate)), frameLimit_(frameLimit) {
    SF_INFO info{};
    info.samplerate = sampleRate_;
    info.channels = channels;
    info.format = format.sndfileFormat();
    const std::string what = format.describe() + " with " + std::to_string(channels) +
                             " channels at " + std::to_string(info.samplerate) + " Hz";
    if (!sf_format_check(&info))
        throw HostError("cannot write " + what);
    // SF_FALSE leaves the descriptor open when libsndfile closes its handle; checkHeader and the
    // output still need it.
    file_ = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file_)
        throw HostError("cannot write " + what + " to '" + output.target().string() +
                        "': " + sf_strerror(nullptr));
    // The peak chunk carries the time of writing; without it equal renders give equal files.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Lets libsndfile turn the file into a plain WAV on closing if it stayed small enough;
    // checkHeader finds out which it became.
    if (format.rf64)
        sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    // Float output has no quantizer, which is why clippedSamples tests for one.
    if (format.sampleFormat != SampleFormat::Float32) {
        const int bits = format.sampleFormat == SampleFormat::Int16 ? 16 : 24;
        // Dither hides audible quantisation distortion; at 24 bits that distortion already
        // lies below any playback chain's own noise.
        quantizer_.emplace(bits, dithered && bits < 24);
    }
}

// The handle is still set here only if finish was not reached; the result of closing is then
// ignored.
AudioFileWriter::~AudioFileWriter() {
    if (file_)
        sf_close(file_);
}

// Sample c of frame f lands at f * channels + c, so in stereo frame 3 of the second channel goes
// to index 7. The vector is a member passed in by write, so its storage is reused between slices.
template <class Sample, class Convert>
void AudioFileWriter::interleave(std::vector<Sample>& out, const float* const* channelBuffers,
                                 std::size_t frames, Convert convert) {
    out.resize(frames * static_cast<std::size_t>(channelCount_));
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channelCount_; ++c)
            out[f * channelCount_ + c] = convert(channelBuffers[c][f]);
}

void AudioFileWriter::write(const float* const* channelBuffers, std::size_t frames) {
    // Compares with the room left, so a slice is refused whole before any of it is written. With a
    // limit of 1000 and 900 written, 100 frames pass and 101 throw.
    if (static_cast<std::int64_t>(frames) > frameLimit_ - written_)
        throw HostError("'" + output_.target().string() + "' is full at " +
                        std::to_string(frameLimit_) + " frames, the most a " + format_.describe() +
                        " file holds; a .wav output holds more, as RF64");
    // Counted on the input, because an integer conversion leaves no trace of a NaN.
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
            // Moves the 24-bit value into the top bits. The shift is done unsigned so that
            // negative values keep their bit pattern: -1 becomes 0xFFFFFF00, which is -256 as an
            // int.
            return static_cast<int>(static_cast<unsigned>(quantizer_->quantize(x)) << 8);
        });
        written = sf_writef_int(file_, ints_.data(), count);
        break;
    }
    // A short write throws before written_ advances.
    if (written != static_cast<sf_count_t>(frames))
        throw HostError(std::string("writing the output failed: ") + sf_strerror(file_));
    written_ += static_cast<std::int64_t>(frames);
}

void AudioFileWriter::finish() {
    // Closing completes the header, so its status matters as much as that of a write.
    const int status = sf_close(file_);
    // Cleared before the throw, or the destructor would close the handle a second time. The
    // message below comes from the status number, since the handle is gone.
    file_ = nullptr;
    if (status != 0)
        throw HostError(std::string("finishing the output failed: ") + sf_error_number(status));
    checkHeader();
}

void AudioFileWriter::checkHeader() {
    const std::string what = "'" + output_.target().string() + "' came out wrong: ";
    // libsndfile reads from where the descriptor stands, and takes its own copy to close.
    SF_INFO info{};
    // The duplicate shares its file offset with the original, so rewinding the output's descriptor
    // also places the reader at the start.
    SNDFILE* file = ::lseek(output_.descriptor(), 0, SEEK_SET) == 0
                        ? sf_open_fd(::dup(output_.descriptor()), SFM_READ, &info, SF_TRUE)
                        : nullptr;
    if (!file)
        throw HostError(what + "it cannot be read back (" + sf_strerror(nullptr) + ")");
    // Closed before the comparison, so a mismatch can throw without leaking the handle; info is a
    // local copy and stays valid.
    sf_close(file);
    if (info.frames != written_ || info.channels != channelCount_ || info.samplerate != sampleRate_)
        throw HostError(what + "its header says " + std::to_string(info.frames) + " frames of " +
                        std::to_string(info.channels) + " channels at " +
                        std::to_string(info.samplerate) + " Hz, where " + std::to_string(written_) +
                        " frames of " + std::to_string(channelCount_) + " at " +
                        std::to_string(sampleRate_) + " Hz were written");
    // Records the container found in the file, so format() reports a plain WAV after a downgrade.
    format_.rf64 = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64;
}

} // namespace Quavelle::Host
