/*
 * Checks how OutputFormat::choose picks a container and sample format from the output path, the
 * requested format and the source's format, and which combinations it refuses with a HostError.
 * Two tables drive two parameterised tests, one for accepted and one for refused choices.
 */
#include "host/OutputFormat.h"

#include "host/HostError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Quavelle::Host {
namespace {

struct FormatCase {
    const char* path;
    // Empty when no format is asked for; the source's format then decides, as far as the container
    // can hold it.
    std::optional<SampleFormat> requested;
    SampleFormat source;
    Container container;
    SampleFormat expected;
};

class ChosenOutputFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ChosenOutputFormat, FollowsExtensionAndSource) {
    const FormatCase c = GetParam();
    const OutputFormat format = OutputFormat::choose(c.path, c.requested, c.source);
    EXPECT_EQ(format.container, c.container);
    EXPECT_EQ(format.sampleFormat, c.expected);
}

// Extensions in other letter cases, such as WAV and Flac, must be recognised as well. Where a
// format is requested it differs from the source's, so the result shows that the request wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenOutputFormat,
    ::testing::Values(FormatCase{"a.wav", std::nullopt, SampleFormat::Int16, Container::Wav,
                                 SampleFormat::Int16},
                      FormatCase{"dir/a.WAV", SampleFormat::Float32, SampleFormat::Int16,
                                 Container::Wav, SampleFormat::Float32},
                      FormatCase{"a.aif", std::nullopt, SampleFormat::Float32, Container::Aiff,
                                 SampleFormat::Float32},
                      FormatCase{"a.aiff", SampleFormat::Int16, SampleFormat::Int24,
                                 Container::Aiff, SampleFormat::Int16},
                      FormatCase{"a.flac", std::nullopt, SampleFormat::Int24, Container::Flac,
                                 SampleFormat::Int24},
                      // FLAC holds no float samples: a float source falls back to 24 bits.
                      FormatCase{"a.Flac", std::nullopt, SampleFormat::Float32, Container::Flac,
                                 SampleFormat::Int24}));

struct RefusedCase {
    const char* path;
    std::optional<SampleFormat> requested;
    const char* message;
};

class RefusedOutputFormat : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOutputFormat, SaysWhy) {
    const RefusedCase c = GetParam();
    try {
        // The source is 24-bit, which FLAC can hold, so the FLAC case is refused for the requested
        // float format alone.
        OutputFormat::choose(c.path, c.requested, SampleFormat::Int24);
        // Reached only when nothing was thrown; an exception of another type is not caught here
        // and fails the test too.
        FAIL() << "accepted " << c.path;
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOutputFormat,
    ::testing::Values(RefusedCase{"a.mp3", std::nullopt, "cannot tell the output format"},
                      RefusedCase{"noextension", std::nullopt, "cannot tell the output format"},
                      RefusedCase{"a.flac", SampleFormat::Float32, "FLAC cannot hold"}));

} // namespace
} // namespace Quavelle::Host
