/*
 * Opens a path through libsndfile and hands out its audio as one float buffer per channel. An
 * input that StreamSpool has to copy is read from that copy; any other is read through its own
 * descriptor. The constructor fixes the channel count, rate, format and length, and read then uses
 * that length as its bound while position_ tracks how far it has come. Both report missing frames
 * through truncatedAt, which either throws or lowers the length, so that later reads stop at the
 * new end.
 */
#include "host/AudioFileReader.h"

#include "host/DeclaredFrames.h"
#include "host/HostError.h"
#include "host/StreamSpool.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace Quavelle::Host {

namespace {

// Groups subtypes by the precision an output needs: 8-bit, companded and 16-bit encodings fit
// Int16, while 32-bit integers, floats and doubles go to Float32. Whatever is not listed,
// SF_FORMAT_PCM_24 included, becomes Int24.
SampleFormat formatOfSubtype(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_DWVW_12:
    case SF_FORMAT_DWVW_16:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_ALAC_16:
        return SampleFormat::Int16;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ALAC_32:
        return SampleFormat::Float32;
    default:
        return SampleFormat::Int24;
    }
}

// A descriptor of the input, at its start, for libsndfile to read as a file: the file itself,
// or a copy of a stream (`cut` when the copy stopped early). Opening it here gives the
// system's reason for a missing or unreadable file; libsndfile's own message would not tell
// the two apart from a bad format.
int openForReading(const std::filesystem::path& path, bool& cut) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw HostError("cannot read '" + path.string() + "': " + std::strerror(errno));
    if (!StreamSpool::needed(fd))
        return fd;
    // Optional, so that the spool can be built inside the try block and still be used after it.
    std::optional<StreamSpool> spool;
    try {
        spool.emplace(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    cut = !spool->complete();
    // The spool is destroyed on return; the duplicate stays open regardless and becomes the
    // caller's to close.
    const int copy = ::dup(spool->descriptor());
    if (copy < 0)
        throw HostError("cannot read the copy of '" + path.string() + "': " + std::strerror(errno));
    return copy;
}

} // namespace

AudioFileReader::AudioFileReader(const std::filesystem::path& path, Truncated truncated)
    : path_(path), truncated_(truncated) {
    // Changes only the wording of the error below, for a stream whose copy stopped early.
    bool cut = false;
    const int fd = openForReading(path, cut);
    // libsndfile owns the descriptor from here: it closes it, also when it cannot open the file.
    SF_INFO info{};
    file_ = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file_)
        throw HostError("'" + path.string() + "' is not an audio file libsndfile can read (" +
                        sf_strerror(nullptr) + ")" +
                        (cut ? "; its first " + std::to_string(StreamSpool::kProbeBytes >> 20) +
                                   " MiB name no format, and the rest was not read"
                             : std::string()));
    channelCount_ = info.channels;
    rate_ = info.samplerate;
    // A length libsndfile reports as SF_COUNT_MAX can be stored unchanged and still compare equal
    // to kUnknownLength.
    static_assert(SF_COUNT_MAX == kUnknownLength);
    frameCount_ = info.frames;
    format_ = formatOfSubtype(info.format & SF_FORMAT_SUBMASK);
    // The destructor does not run for a constructor that throws.
    try {
        if (channelCount_ < 1 || channelCount_ > kMaximumChannels)
            throw HostError("'" + path.string() + "' has " + std::to_string(channelCount_) +
                            " channels; only mono and stereo files can be rendered");
        // With 48000 frames declared and 40000 found, this throws or sets frameCount_ to 40000. An
        // unknown length is the largest value there is, so no declared count exceeds it.
        const auto declared = declaredFrames(file_, info);
        if (declared && *declared > frameCount_)
            truncatedAt(*declared, frameCount_, "the file holds " + std::to_string(frameCount_));
    } catch (...) {
        sf_close(file_);
        throw;
    }
}

AudioFileReader::~AudioFileReader() {
    sf_close(file_);
}

void AudioFileReader::truncatedAt(std::int64_t declared, std::int64_t found,
                                  const std::string& how) {
    const std::string what = "'" + path_.string() + "' is truncated: its header says " +
                             std::to_string(declared) + " frames, " + how;
    if (truncated_ == Truncated::Refused)
        throw HostError(what + " (--allow-truncated renders those)");
    // Kept without the option hint, which makes sense only in a refusal.
    shortfall_ = what;
    frameCount_ = found;
}

std::size_t AudioFileReader::read(float* const* channelBuffers, std::size_t count) {
    const std::size_t samples = count * static_cast<std::size_t>(channelCount_);
    // Grows when a larger slice is asked for and is otherwise reused, so equal slices allocate
    // once.
    if (interleaved_.size() < samples)
        interleaved_.resize(samples);
    // At position 900 of 1000 frames, a request for 512 becomes 100.
    const std::int64_t wanted =
        std::min<std::int64_t>(static_cast<std::int64_t>(count), frameCount_ - position_);
    const sf_count_t got =
        wanted > 0 ? sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(wanted))
                   : 0;
    // A short read is the normal end when the length is unknown. Otherwise, if 1000 frames were
    // expected and reading from 512 gives 100, the length becomes 612 and the next call wants 0. A
    // refusal throws here, before any channel buffer is filled.
    if (got < wanted && frameCount_ != kUnknownLength) {
        const std::string reason = sf_error(file_) != SF_ERR_NO_ERROR
                                       ? std::string(" (") + sf_strerror(file_) + ")"
                                       : std::string();
        truncatedAt(frameCount_, position_ + got,
                    "reading stopped after " + std::to_string(position_ + got) + reason);
    }
    position_ += got;
    // Frames past `got` in the channel buffers are left as they were.
    for (sf_count_t frame = 0; frame < got; ++frame)
        for (int c = 0; c < channelCount_; ++c)
            channelBuffers[c][frame] =
                interleaved_[static_cast<std::size_t>(frame) * channelCount_ + c];
    return static_cast<std::size_t>(got);
}

} // namespace Quavelle::Host
