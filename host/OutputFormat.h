#pragma once

#include "host/SampleFormat.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Quavelle::Host {

enum class Container { Wav, Aiff, Flac };

// How an output file is written: the container that OUT's extension names and the sample
// encoding, and, for a WAV too long for RIFF's 32-bit sizes, RF64.
struct OutputFormat {
    // RIFF and AIFF count a file's bytes in 32 bits: 4 GiB less a byte.
    static constexpr std::int64_t kSizeLimitBytes = 0xFFFFFFFF;
    // Kept for what is written around the samples (at most 88 bytes in these encodings).
    static constexpr std::int64_t kHeaderReserveBytes = 512;
    // FLAC counts frames in 36 bits.
    static constexpr std::int64_t kFlacFrameLimit = (std::int64_t{1} << 36) - 1;
    // frameLimit() of a file that counts in 64 bits.
    static constexpr std::int64_t kNoLimit = INT64_MAX;

    Container container = Container::Wav;
    SampleFormat sampleFormat = SampleFormat::Int24;
    // Written as RF64, which libsndfile turns back into a plain WAV if the file ends short of
    // the RIFF limit.
    bool rf64 = false;

    // The requested encoding, else the source's. A container that cannot hold the source's
    // encoding falls back to 24-bit; one that cannot hold an encoding asked for explicitly, or
    // an extension that names no container, is a HostError.
    static OutputFormat choose(const std::filesystem::path& out,
                               std::optional<SampleFormat> requested, SampleFormat sourceFormat);

    // The most frames a file of this format holds with `channels` channels.
    std::int64_t frameLimit(int channels) const;

    // This format for a render of `least` to `most` frames (kNoLimit: unknown). A WAV that may
    // outgrow RIFF is written as RF64; a render that cannot fit another container even at its
    // shortest is a HostError naming the limit. One that may outgrow it is left to fail when it
    // reaches it.
    OutputFormat sizedFor(int channels, std::int64_t least, std::int64_t most) const;

    // The libsndfile format word (major format | subtype).
    int sndfileFormat() const;

    // "24-bit WAV", "32-bit float WAV (RF64)", for messages.
    std::string describe() const;
};

} // namespace Quavelle::Host
