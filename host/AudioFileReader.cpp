#include "host/AudioFileReader.h"

#include "host/HostError.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Quavelle::Host {

namespace {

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

} // namespace

AudioFileReader::AudioFileReader(const std::filesystem::path& path) : path(path) {
    // Opening the descriptor ourselves gives the system's reason for a missing or unreadable
    // file; libsndfile's own message would not tell the two apart from a bad format.
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw HostError("cannot read '" + path.string() + "': " + std::strerror(errno));
    SF_INFO info{};
    file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (!file) {
        const std::string reason = sf_strerror(nullptr);
        ::close(descriptor);
        throw HostError("'" + path.string() + "' is not an audio file libsndfile can read (" +
                        reason + ")");
    }
    channelCount = info.channels;
    rate = info.samplerate;
    frameCount = info.frames;
    format = formatOfSubtype(info.format & SF_FORMAT_SUBMASK);
}

AudioFileReader::~AudioFileReader() {
    sf_close(file);
    ::close(descriptor);
}

std::size_t AudioFileReader::read(float* const* channelBuffers, std::size_t count) {
    const std::size_t samples = count * static_cast<std::size_t>(channelCount);
    if (interleaved.size() < samples)
        interleaved.resize(samples);
    const sf_count_t got = sf_readf_float(file, interleaved.data(), static_cast<sf_count_t>(count));
    if (got < static_cast<sf_count_t>(count) && position + got < frameCount)
        throw HostError("reading '" + path.string() + "' failed after " +
                        std::to_string(position + got) + " frames: " + sf_strerror(file));
    position += got;
    for (sf_count_t frame = 0; frame < got; ++frame)
        for (int c = 0; c < channelCount; ++c)
            channelBuffers[c][frame] =
                interleaved[static_cast<std::size_t>(frame) * channelCount + c];
    return static_cast<std::size_t>(got);
}

} // namespace Quavelle::Host
