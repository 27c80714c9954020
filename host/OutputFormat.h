#pragma once

#include "host/SampleFormat.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Quavelle::Host {

enum class Container { Wav, Aiff, Flac };

// How an output file is written: the container that OUT's extension names and the sample
// encoding.
struct OutputFormat {
    Container container = Container::Wav;
    SampleFormat sampleFormat = SampleFormat::Int24;

    // The requested encoding, else the source's. A container that cannot hold the source's
    // encoding falls back to 24-bit; one that cannot hold an encoding asked for explicitly, or
    // an extension that names no container, is a HostError.
    static OutputFormat choose(const std::filesystem::path& out,
                               std::optional<SampleFormat> requested, SampleFormat sourceFormat);

    // The libsndfile format word (major format | subtype).
    int sndfileFormat() const;

    // "24-bit WAV", for messages.
    std::string describe() const;
};

} // namespace Quavelle::Host
