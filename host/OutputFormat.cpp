/*
 * Decides how a render is stored: choose() picks container and sample format from the output name,
 * the request and the source, and sizedFor() then adapts that choice to the expected length.
 * frameLimit() supplies the bound sizedFor() checks against. sndfileFormat() translates the
 * outcome for libsndfile, and describe() words it for messages.
 */
#include "host/OutputFormat.h"

#include "host/HostError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace Quavelle::Host {

namespace {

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

// FLAC stores integer samples only; every other pairing is accepted.
bool holds(Container container, SampleFormat format) {
    return !(container == Container::Flac && format == SampleFormat::Float32);
}

int bytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::Int16:
        return 2;
    case SampleFormat::Int24:
        return 3;
    case SampleFormat::Float32:
        return 4;
    }
    return 4;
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
    // The name alone decides, in any case: "Take.WAV" is a WAV. A name without an extension is
    // refused.
    const auto container = containerForExtension(out.extension().string());
    if (!container)
        throw HostError("cannot tell the output format from '" + out.string() +
                        "': use a .wav, .aif, .aiff or .flac name");
    if (requested && !holds(*container, *requested))
        throw HostError(std::string(containerName(*container)) + " cannot hold " +
                        describeSampleFormat(*requested) + " samples; use --bits 16 or 24");
    // An explicit request that does not fit has been refused above, but a format merely inherited
    // from the source gives way: a Float32 source written to .flac without a request becomes
    // Int24.
    SampleFormat format = requested.value_or(sourceFormat);
    if (!holds(*container, format))
        format = SampleFormat::Int24;
    return OutputFormat{*container, format};
}

std::int64_t OutputFormat::frameLimit(int channels) const {
    if (rf64)
        return kNoLimit;
    if (container == Container::Flac)
        return kFlacFrameLimit;
    // Bytes left for audio divided by the bytes of one frame, rounded down to whole frames; 24-bit
    // stereo takes 3 * 2 = 6 bytes a frame. The 64-bit operand keeps the product out of int, and
    // channels must not be zero.
    return (kSizeLimitBytes - kHeaderReserveBytes) /
           (std::int64_t{bytesPerSample(sampleFormat)} * channels);
}

OutputFormat OutputFormat::sizedFor(int channels, std::int64_t least, std::int64_t most) const {
    const std::int64_t limit = frameLimit(channels);
    // The length is known only as a range from least to most. If even the longest case fits,
    // nothing changes.
    if (most <= limit)
        return *this;
    // WAV switches to RF64 as soon as the longest case might not fit, even if the shortest would.
    if (container == Container::Wav)
        return OutputFormat{container, sampleFormat, true};
    // AIFF and FLAC have no larger variant here, so they are refused only when even the shortest
    // case is too long. With the limit between least and most, the format is kept, as the render
    // may still fit.
    if (least > limit)
        throw HostError(
            "the render is " + std::to_string(least) + " frames; a " + describe() +
            " file holds at most " + std::to_string(limit) +
            (container == Container::Flac
                 ? std::string(" frames")
                 : std::string(channels == 1 ? " mono" : " stereo") + " frames (4 GiB)") +
            "; a .wav output holds it, as RF64");
    return *this;
}

int OutputFormat::sndfileFormat() const {
    // rf64 matters only for WAV, because the other containers overwrite this value.
    int major = rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
    if (container == Container::Aiff)
        major = SF_FORMAT_AIFF;
    else if (container == Container::Flac)
        major = SF_FORMAT_FLAC;
    // Int24 has no branch of its own; it is the subtype left when neither test below matches.
    int subtype = SF_FORMAT_PCM_24;
    if (sampleFormat == SampleFormat::Int16)
        subtype = SF_FORMAT_PCM_16;
    else if (sampleFormat == SampleFormat::Float32)
        subtype = SF_FORMAT_FLOAT;
    return major | subtype;
}

std::string OutputFormat::describe() const {
    return describeSampleFormat(sampleFormat) + " " + containerName(container) +
           (rf64 ? " (RF64)" : "");
}

} // namespace Quavelle::Host
