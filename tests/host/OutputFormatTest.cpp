/*
 * Checks how an output format is picked and sized before a render, using tables of cases and no
 * audio files. The first two tables cover choose, which turns a path, an optional requested sample
 * format and the source's format into a container and sample format, or throws HostError. The next
 * pins the frame limit of a container, and the last feeds expected render lengths around those
 * limits to sizedFor, which accepts the format, switches it to RF64 or refuses it. The limits are
 * written out as arithmetic here, so a change to them in the code under test shows up as a
 * failure.
 */
#include "host/OutputFormat.h"

#include "host/HostError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Quavelle::Host {
namespace {

struct FormatCase {
    const char* path;
    // An empty value means that no sample format was asked for, so the source's format decides; a
    // value given here wins over the source.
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

// Between them the cases cover both AIFF spellings, extensions in mixed case and a path with a
// folder. For example, dir/a.WAV with Float32 requested and an Int16 source gives a Float32 WAV.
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
    // Only a part of the error text, so the rest of the wording may change without breaking the
    // case.
    const char* message;
};

class RefusedOutputFormat : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOutputFormat, SaysWhy) {
    const RefusedCase c = GetParam();
    try {
        // The source is fixed at Int24, which FLAC accepts, so the refusal of a.flac can come only
        // from the requested Float32. A float source with no request falls back to 24 bits
        // instead.
        OutputFormat::choose(c.path, c.requested, SampleFormat::Int24);
        // Reached only when choose did not throw. An exception of a type other than HostError is
        // not caught below and fails the test as well.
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

struct LimitCase {
    const char* name;
    OutputFormat format;
    int channels;
    std::int64_t limit; // frames
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case;
// without it, the report would show the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class OutputFrameLimit : public ::testing::TestWithParam<LimitCase> {};

// RIFF and AIFF count bytes in 32 bits (less room for the header), FLAC frames in 36, RF64 in 64.
TEST_P(OutputFrameLimit, IsWhatTheContainerCounts) {
    EXPECT_EQ(GetParam().format.frameLimit(GetParam().channels), GetParam().limit);
}

// The byte budget is divided by the size of a frame, rounding down: 24-bit stereo takes 2 * 3 = 6
// bytes, so 4294966783 / 6 gives 715827797 frames. The name of each case becomes part of the test
// name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFrameLimit,
    ::testing::Values(
        LimitCase{"Wav16Mono", {Container::Wav, SampleFormat::Int16}, 1, (0xFFFFFFFFll - 512) / 2},
        LimitCase{
            "Wav24Stereo", {Container::Wav, SampleFormat::Int24}, 2, (0xFFFFFFFFll - 512) / 6},
        LimitCase{
            "Aiff32fStereo", {Container::Aiff, SampleFormat::Float32}, 2, (0xFFFFFFFFll - 512) / 8},
        LimitCase{"FlacStereo", {Container::Flac, SampleFormat::Int24}, 2, (1ll << 36) - 1},
        LimitCase{
            "Rf64", {Container::Wav, SampleFormat::Float32, true}, 2, OutputFormat::kNoLimit}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizedCase {
    const char* name;
    OutputFormat format;
    int channels;
    // The range the render's length may fall in. A refusal depends on the least, since a render
    // that might still fit is let through; the choice of RF64 for a WAV depends on the most.
    std::int64_t least, most; // frames
    bool rf64;                // expected; ignored when refused
    const char* refusal;      // nullptr: accepted
};

void PrintTo(const SizedCase& c, std::ostream* out) {
    *out << c.name;
}

class SizedOutputFormat : public ::testing::TestWithParam<SizedCase> {};

TEST_P(SizedOutputFormat, FitsTheRenderOrSaysTheLimit) {
    const SizedCase& c = GetParam();
    if (c.refusal) {
        try {
            c.format.sizedFor(c.channels, c.least, c.most);
            FAIL() << "accepted";
        } catch (const HostError& error) {
            // The whole message is compared, so the frame counts, the channel wording and the
            // advice to use .wav are all pinned.
            EXPECT_EQ(std::string(error.what()), c.refusal);
        }
        // A refused case must stop here, as the call below is outside the try block and would
        // throw again.
        return;
    }
    const OutputFormat sized = c.format.sizedFor(c.channels, c.least, c.most);
    // Sizing may change only the rf64 flag; the container and sample format have to come through
    // untouched.
    EXPECT_EQ(sized.container, c.format.container);
    EXPECT_EQ(sized.sampleFormat, c.format.sampleFormat);
    EXPECT_EQ(sized.rf64, c.rf64);
}

constexpr OutputFormat kWav24{Container::Wav, SampleFormat::Int24};
constexpr OutputFormat kAiff32f{Container::Aiff, SampleFormat::Float32};
constexpr OutputFormat kFlac16{Container::Flac, SampleFormat::Int16};
// The largest frame counts that still fit, worked out by hand so that the cases can sit exactly on
// a limit or one frame past it.
constexpr std::int64_t kWav24Stereo = (0xFFFFFFFFll - 512) / 6;
constexpr std::int64_t kAiff32fStereo = (0xFFFFFFFFll - 512) / 8;
constexpr std::int64_t kFlacFrames = (1ll << 36) - 1;
// Stands for a length with no known upper bound, which makes a WAV go to RF64 but does not by
// itself refuse an AIFF.
constexpr std::int64_t kUnknown = OutputFormat::kNoLimit;

// The AIFF cases show both sides of the rule: at 536870847 stereo float frames the format is
// accepted, and with a least length of 536870848 it is refused. With a least of 1000 and the same
// most it is accepted, still without RF64.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizedOutputFormat,
    ::testing::Values(
        SizedCase{"WavThatFits", kWav24, 2, kWav24Stereo, kWav24Stereo, false, nullptr},
        SizedCase{"WavOneFrameOver", kWav24, 2, kWav24Stereo + 1, kWav24Stereo + 1, true, nullptr},
        // --tail auto: it may end short, and libsndfile then writes a plain WAV.
        SizedCase{"WavThatMayOutgrow", kWav24, 2, 1000, kWav24Stereo + 1, true, nullptr},
        SizedCase{"WavOfUnknownLength", kWav24, 2, 0, kUnknown, true, nullptr},
        SizedCase{"AiffThatFits", kAiff32f, 2, kAiff32fStereo, kAiff32fStereo, false, nullptr},
        SizedCase{"AiffThatMayOutgrow", kAiff32f, 2, 1000, kAiff32fStereo + 1, false, nullptr},
        SizedCase{"AiffOfUnknownLength", kAiff32f, 2, 0, kUnknown, false, nullptr},
        SizedCase{"AiffTooLong", kAiff32f, 2, kAiff32fStereo + 1, kAiff32fStereo + 1, false,
                  "the render is 536870848 frames; a 32-bit float AIFF file holds at most "
                  "536870847 stereo frames (4 GiB); a .wav output holds it, as RF64"},
        SizedCase{"AiffMonoTooLong",
                  {Container::Aiff, SampleFormat::Int16},
                  1,
                  3000000000,
                  kUnknown,
                  false,
                  "the render is 3000000000 frames; a 16-bit AIFF file holds at most "
                  "2147483391 mono frames (4 GiB); a .wav output holds it, as RF64"},
        SizedCase{"FlacThatMayOutgrow", kFlac16, 2, 1000, kFlacFrames + 1, false, nullptr},
        SizedCase{"FlacTooLong", kFlac16, 2, kFlacFrames + 1, kFlacFrames + 1, false,
                  "the render is 68719476736 frames; a 16-bit FLAC file holds at most "
                  "68719476735 frames; a .wav output holds it, as RF64"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Quavelle::Host
