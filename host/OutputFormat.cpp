/*
 * Decides how an output file is encoded and translates that decision for libsndfile. The extension
 * fixes the container, then the encoding is taken from the request or the source and checked
 * against what the container can hold; the resulting pair yields the format word and the text for
 * messages.
 */
#include "host/OutputFormat.h"

#include "host/HostError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace Quavelle::Host {

namespace {

// The extension arrives with its dot; matching ignores case, so ".WAV" is Wav. An empty or
// unlisted one gives nullopt.
std::optional<Container> containerForExtension(std::string extension) {
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".wav")
        return Container::Wav;
    if (extension == ".aif" || extension == ".aiff")
        return Container::Aiff;
    if (extension == ".flac")
        return Container::Flac;
    return std::nullopt;
}

// The one pair refused is FLAC with float samples, since FLAC stores integers.
bool holds(Container container, SampleFormat format) {
    return !(container == Container::Flac && format == SampleFormat::Float32);
}

const char* containerName(Container container) {
    switch (container) {
    case Container::Wav:
        return "WAV";
    case Container::Aiff:
        return "AIFF";
    case Container::Flac:
        return "FLAC";
    }
    return "?";
}

} // namespace

OutputFormat OutputFormat::choose(const std::filesystem::path& out,
                                  std::optional<SampleFormat> requested,
                                  SampleFormat sourceFormat) {
    const auto container = containerForExtension(out.extension().string());
    if (!container)
        throw HostError("cannot tell the output format from '" + out.string() +
                        "': use a .wav, .aif, .aiff or .flac name");
    if (requested && !holds(*container, *requested))
        throw HostError(std::string(containerName(*container)) + " cannot hold " +
                        describeSampleFormat(*requested) + " samples; use --bits 16 or 24");
    // Only the source's encoding can still be unfit here, since an unfit request has thrown. A
    // Float32 source written to .flac without a request becomes Int24.
    SampleFormat format = requested.value_or(sourceFormat);
    if (!holds(*container, format))
        format = SampleFormat::Int24;
    return OutputFormat{*container, format};
}

int OutputFormat::sndfileFormat() const {
    int major = SF_FORMAT_WAV;
    if (container == Container::Aiff)
        major = SF_FORMAT_AIFF;
    else if (container == Container::Flac)
        major = SF_FORMAT_FLAC;
    // 24-bit is what remains when neither test below matches.
    int subtype = SF_FORMAT_PCM_24;
    if (sampleFormat == SampleFormat::Int16)
        subtype = SF_FORMAT_PCM_16;
    else if (sampleFormat == SampleFormat::Float32)
        subtype = SF_FORMAT_FLOAT;
    return major | subtype;
}

std::string OutputFormat::describe() const {
    return describeSampleFormat(sampleFormat) + " " + containerName(container);
}

} // namespace Quavelle::Host
