/*
 * Runs the built command's `render` on audio files made for each test and judges it by its exit
 * code, its messages and the files it leaves. A test writes its input into a temporary folder,
 * starts the command as a separate process, reads the output back and compares it with a reference
 * made in the test's own process. That reference is the engine fed the same samples, or the input
 * itself when the run is bypassed, so most comparisons can be exact. The fixtures build on one
 * base that owns the folder; tests that expect particular messages start the command directly
 * instead of through the base's helper.
 */
#include "EngineReference.h"
#include "QuavelleRun.h"
#include "TemporaryFolder.h"
#include "TestAudio.h"
#include "host/DemoSignal.h"
#include "params/FactoryPresets.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace Quavelle::Host {
namespace {

// Frame counts further down are worked out from this rate: 12000 frames are 0.25 s and 4800 are
// 0.1 s.
constexpr int kRate = 48000;
// Float samples come back from the file bit for bit, which lets the tests compare with == instead
// of a tolerance.
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// A file that cannot be opened gives an empty string, so two absent files would compare equal; the
// tests that compare outputs check the runs' exit codes first.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// GoogleTest constructs a new fixture for every test, so each has its own folder_ and plain names
// such as in.wav can be used again in the next test.
class RenderCommand : public ::testing::Test {
protected:
    // The same string serves as an argument and in the expected messages, which quote a path just
    // as it was given.
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // Renders and expects success; returns what was written.
    TestAudio render(const std::vector<std::string>& arguments, const std::string& out) {
        // `out` has to repeat the output path that is among the arguments; nothing checks that the
        // two agree.
        const QuavelleRun run = runQuavelle(arguments);
        // EXPECT, because ASSERT returns without a value and so works only in void functions.
        // After a failed run the file is therefore still read.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return readTestAudio(out);
    }

    TemporaryFolder folder_;
};

// A command line and the engine settings it should amount to. Nothing derives one from the other,
// so a change to `options` needs the matching change in `settings`, `block` or `monoAsStereo`.
struct EngineCase {
    const char* name;
    int channels;
    std::vector<std::string> options;
    // Filled by position: rate, depth, random, mix, spread, feedback, advanced. {1, 0.5f, 0.5f,
    // 0.7f} therefore says mix=0.7, and members left out keep their defaults.
    EngineSettings settings;
    // Frames per slice for the reference: the value given to --block, or 512 for the cases without
    // that option.
    std::size_t block;
    bool monoAsStereo;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace.
// Without it a failing case is shown as raw bytes.
void PrintTo(const EngineCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface rather than TestWithParam: RenderCommand already derives from testing::Test,
// and a second copy of that base would be ambiguous.
class RenderMatchesEngine : public RenderCommand,
                            public ::testing::WithParamInterface<EngineCase> {};

// The same engine code, fed the same slices with the same values, gives the same bits: the
// comparison is exact.
TEST_P(RenderMatchesEngine, WithParameters) {
    const EngineCase& c = GetParam();
    // 12000 frames are no multiple of 512, 137 or 4096, so every case also renders a short last
    // slice: 23 slices of 512 leave 224 frames.
    const Channels input = testSignal(c.channels, 12000, kRate, 0.5f);
    writeTestAudio(path("in.wav"), input, kRate, kFloatWav);
    std::vector<std::string> arguments{"render", path("in.wav"), path("out.wav")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const TestAudio out = render(arguments, path("out.wav"));
    EXPECT_EQ(out.sampleRate, kRate);
    // None of the cases passes --bits, so the output takes over the input's float format.
    EXPECT_EQ(out.format, kFloatWav);
    // This compares the number of channels and their lengths along with the samples: a mono case
    // that came out as stereo fails here too.
    EXPECT_EQ(out.channels, renderWithEngine(input, kRate, c.settings, c.block, c.monoAsStereo));
}

// The lambda turns `name` into part of the test's name, so names must be unique and hold only
// letters, digits and underscores. In StereoByNameAndId, "4=0.9" addresses a parameter by its
// number and corresponds to the fifth setting, spread, while DEPTH and Feedback show that the case
// of a name does not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderMatchesEngine,
    ::testing::Values(
        EngineCase{"StereoDefaults", 2, {}, {}, 512, false},
        EngineCase{"StereoByNameAndId",
                   2,
                   {"--param", "rate=2.5", "--param", "DEPTH=0.8", "--param", "4=0.9", "--param",
                    "Feedback=0.3"},
                   {2.5f, 0.8f, 0.5f, 0.5f, 0.9f, 0.3f},
                   512,
                   false},
        EngineCase{"MonoStaysMono", 1, {"--param", "mix=0.7"}, {1, 0.5f, 0.5f, 0.7f}, 512, false},
        EngineCase{"MonoAsStereo",
                   1,
                   {"--stereo", "--param", "spread=1"},
                   {1, 0.5f, 0.5f, 0.5f, 1.0f},
                   512,
                   true},
        EngineCase{"OddBlock", 2, {"--block", "137"}, {}, 137, false},
        // Beyond the unit's default maximum of 1156 frames per slice, which the tool raises.
        EngineCase{"LargeBlock",
                   2,
                   {"--block", "4096", "--param", "random=1"},
                   {1, 0.5f, 1.0f},
                   4096,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderCommand, SavedPresetRendersTheSameAndComesBeforeParam) {
    writeTestAudio(path("in.wav"), testSignal(2, 6000, kRate, 0.5f), kRate, kFloatWav);
    const std::vector<std::string> settings{"--param",   "rate=3",  "--param",
                                            "depth=0.9", "--param", "mix=0.8"};
    // --save-preset stands before the --param options here, and the preset must still hold their
    // values, or b.wav below would differ from a.wav.
    std::vector<std::string> save{"render", path("in.wav"), path("a.wav"), "--save-preset",
                                  path("chorus.aupreset")};
    save.insert(save.end(), settings.begin(), settings.end());
    render(save, path("a.wav"));
    render({"render", path("in.wav"), path("b.wav"), "--preset", path("chorus.aupreset")},
           path("b.wav"));
    // The second run was given no --param, so equal files mean that the preset carried all three
    // values.
    EXPECT_EQ(fileBytes(path("a.wav")), fileBytes(path("b.wav")));

    const std::string preset = fileBytes(path("chorus.aupreset"));
    // rfind with position 0 tries only the start of the string: it gives 0 for a match there and
    // npos otherwise.
    EXPECT_EQ(preset.rfind("<?xml", 0), 0u) << "an XML property list";
    for (const char* key : {"<key>data</key>", "<key>manufacturer</key>", "<key>subtype</key>",
                            "<string>chorus</string>"})
        EXPECT_NE(preset.find(key), std::string::npos) << key;

    // --param after --preset wins: the preset plus mix=0.2 is the original settings with 0.2.
    render({"render", path("in.wav"), path("c.wav"), "--preset", path("chorus.aupreset"), "--param",
            "mix=0.2"},
           path("c.wav"));
    render({"render", path("in.wav"), path("d.wav"), "--param", "rate=3", "--param", "depth=0.9",
            "--param", "mix=0.2"},
           path("d.wav"));
    EXPECT_EQ(fileBytes(path("c.wav")), fileBytes(path("d.wav")));
    // Guards the comparison above: if mix had no audible effect, c.wav and d.wav would be equal
    // whichever value had won.
    EXPECT_NE(fileBytes(path("a.wav")), fileBytes(path("c.wav")));
}

// A factory preset by name (in any case) sounds as its values given by hand, and --param after
// it wins; a file of that name would be read instead.
TEST_F(RenderCommand, FactoryPresetByName) {
    const Channels input = testSignal(2, 6000, kRate, 0.5f);
    writeTestAudio(path("in.wav"), input, kRate, kFloatWav);
    const TestAudio chosen = render(
        {"render", path("in.wav"), path("a.wav"), "--preset", "seasick WARBLE"}, path("a.wav"));
    // The index is tied to the preset by the label check that follows, so reordering the table
    // stops the test there instead of comparing with another preset's values.
    const auto& v = kFactoryPresets[3].values;
    ASSERT_STREQ(kFactoryPresets[3].label, "Seasick Warble");
    // The order must be that of the members of EngineSettings. The table holds floats throughout,
    // so the switch `advanced` is read as on above 0.5.
    const EngineSettings seasick{
        v[kParamRate],   v[kParamDepth],    v[kParamRandom],         v[kParamMix],
        v[kParamSpread], v[kParamFeedback], v[kParamAdvanced] > 0.5f};
    EXPECT_EQ(chosen.channels, renderWithEngine(input, kRate, seasick, 512, false));

    const TestAudio adjusted = render({"render", path("in.wav"), path("b.wav"), "--preset",
                                       "Seasick Warble", "--param", "mix=0.2"},
                                      path("b.wav"));
    // Only mix differs from the preset, so this also fails if --param resets the other values to
    // their defaults.
    EngineSettings lighter = seasick;
    lighter.mix = 0.2f;
    EXPECT_EQ(adjusted.channels, renderWithEngine(input, kRate, lighter, 512, false));
}

// Bypassed, the output is the input, so what the writer does to it is visible exactly.
class BypassedWrite : public RenderCommand {
protected:
    void SetUp() override {
        input_ = testSignal(2, 4000, kRate, 0.5f);
        // Three samples above full scale on the left, frames 100 to 102, and four below it on the
        // right, frames 200 to 203. The rest must stay within full scale for the expected count of
        // 7 to hold.
        for (int i = 0; i < kOverLeft; ++i)
            input_[0][100 + i] = 1.25f;
        for (int i = 0; i < kOverRight; ++i)
            input_[1][200 + i] = -1.5f;
        writeTestAudio(path("in.wav"), input_, kRate, kFloatWav);
    }

    // Hands back the run unchecked, so that a test can look at its messages as well as its exit
    // code. `out` is a bare name inside the folder.
    QuavelleRun write(const std::string& out, std::vector<std::string> options) {
        std::vector<std::string> arguments{"render", path("in.wav"), path(out), "--bypass"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runQuavelle(arguments);
    }

    static constexpr int kOverLeft = 3;
    static constexpr int kOverRight = 4;
    // What in.wav holds, samples beyond full scale included, kept as the reference for the output.
    Channels input_;
};

TEST_F(BypassedWrite, UnditheredIntegersAreRoundedAndClippedAndCounted) {
    for (const int bits : {16, 24}) {
        const std::string out = "out" + std::to_string(bits) + ".wav";
        const QuavelleRun run = write(out, {"--bits", std::to_string(bits), "--no-dither"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The whole of the error stream is compared, so any further message fails the test. The 7
        // is the sum over both channels, 3 + 4.
        EXPECT_EQ(run.err, "quavelle: 7 samples clipped in '" + path(out) + "'\n");
        const auto samples = readIntegerSamples(path(out), bits);
        // Full scale is 2^(bits - 1), 32768 for 16 bits.
        const double scale = std::ldexp(1.0, bits - 1);
        for (std::size_t c = 0; c < 2; ++c) {
            for (std::size_t i = 0; i < input_[c].size(); ++i) {
                // The positive limit is one step short of full scale. At 16 bits 1.25 becomes
                // 40960 and is held at 32767, while -1.5 becomes -49152 and is held at -32768.
                // nearbyint rounds halves to even in the default rounding mode.
                const double expected =
                    std::clamp(std::nearbyint(input_[c][i] * scale), -scale, scale - 1.0);
                ASSERT_EQ(samples[c][i], expected) << bits << " bits, channel " << c << ", " << i;
            }
        }
    }
}

// TPDF dither adds less than one LSB before rounding, so each sample lands within 1.5 LSB of
// the exact value; the fixed seed makes two runs identical.
TEST_F(BypassedWrite, SixteenBitOutputIsDitheredReproducibly) {
    ASSERT_EQ(write("a.wav", {"--bits", "16"}).exitCode, 0);
    ASSERT_EQ(write("b.wav", {"--bits", "16"}).exitCode, 0);
    EXPECT_EQ(fileBytes(path("a.wav")), fileBytes(path("b.wav")));
    const auto samples = readIntegerSamples(path("a.wav"), 16);
    int differFromRounding = 0;
    // Starts after the left channel's samples beyond full scale, frames 100 to 102: clipping moves
    // those much further than 1.5 steps from their exact value.
    for (std::size_t i = 300; i < input_[0].size(); ++i) {
        const double exact = input_[0][i] * 32768.0;
        ASSERT_LE(std::fabs(samples[0][i] - exact), 1.5) << i;
        // Adds 1 for each sample that plain rounding would not have given. Without dither the sum
        // would stay 0 over these 3700 samples, so the error bound alone would not show that
        // dither is there.
        differFromRounding += samples[0][i] != std::nearbyint(exact);
    }
    EXPECT_GT(differFromRounding, 100) << "no dither was added";
}

TEST_F(BypassedWrite, FloatOutputKeepsEverySampleAndReportsNoClipping) {
    const QuavelleRun run = write("out.wav", {"--bits", "32f"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The samples at 1.25 and -1.5 must come back unchanged too: float holds values beyond full
    // scale, so there is nothing to clip.
    EXPECT_EQ(readTestAudio(path("out.wav")).channels, input_);
}

// The container comes from the output's extension and the sample format from the input, since
// these runs give no --bits.
struct DefaultFormatCase {
    int inputFormat;
    const char* out;
    int expectedFormat;
};

class DefaultOutputFormat : public RenderCommand,
                            public ::testing::WithParamInterface<DefaultFormatCase> {};

TEST_P(DefaultOutputFormat, FollowsInputAndExtension) {
    const DefaultFormatCase& c = GetParam();
    // Bypassing below keeps the engine out of it: only the format is looked at, not the samples.
    writeTestAudio(path("in.wav"), testSignal(2, 2000, kRate, 0.3f), kRate, c.inputFormat);
    EXPECT_EQ(render({"render", path("in.wav"), path(c.out), "--bypass"}, path(c.out)).format,
              c.expectedFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultOutputFormat,
    ::testing::Values(DefaultFormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "o.wav",
                                        SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      DefaultFormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_24, "o.aiff",
                                        SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
                      DefaultFormatCase{kFloatWav, "o.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
                      DefaultFormatCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "o.flac",
                                        SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                      // FLAC holds no float samples; a float input is written with 24 bits.
                      DefaultFormatCase{kFloatWav, "o.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24}));

TEST_F(RenderCommand, ReadsFlacAndAiffInput) {
    const Channels input = testSignal(1, 3000, 44100, 0.5f);
    for (const char* name : {"in.flac", "in.aiff"}) {
        // Compared as a std::string, because == on two char pointers would compare addresses and
        // not text.
        const int format = std::string(name) == "in.flac" ? SF_FORMAT_FLAC | SF_FORMAT_PCM_24
                                                          : SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
        writeTestAudio(path(name), input, 44100, format);
        // Float output, so that the result is not rounded to the input's 24 bits and can equal the
        // engine's exactly.
        const TestAudio out =
            render({"render", path(name), path("out.wav"), "--bits", "32f"}, path("out.wav"));
        EXPECT_EQ(out.sampleRate, 44100);
        // The reference is fed the file as read back and not `input`, whose samples were rounded
        // to 24 bits when they were written.
        EXPECT_EQ(out.channels,
                  renderWithEngine(readTestAudio(path(name)).channels, 44100, {}, 512))
            << name;
    }
}

// Without IN the demo is rendered: bypassed and written as float it is the demo signal itself.
TEST_F(RenderCommand, DemoSignalWithoutInput) {
    const QuavelleRun run = runQuavelle({"render", path("demo.wav"), "--bypass", "--bits", "32f"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "wrote " + path("demo.wav") + ": 4.00 s, stereo, 48000 Hz, 32-bit float WAV\n");
    // A second generator made here must produce the same signal as the one in the command's
    // process, so the demo has to be the same at each start. Its buffers are sized from frames()
    // and filled by a single read; 4.00 s at 48000 Hz are 192000 frames.
    DemoSignal demo;
    Channels expected(2, std::vector<float>(static_cast<std::size_t>(demo.frames())));
    float* buffers[2] = {expected[0].data(), expected[1].data()};
    demo.read(buffers, expected[0].size());
    const TestAudio out = readTestAudio(path("demo.wav"));
    EXPECT_EQ(out.sampleRate, 48000);
    EXPECT_EQ(out.channels, expected);
}

TEST_F(RenderCommand, TruncatedInputRendersWhatItHoldsWhenAllowed) {
    const Channels input = testSignal(2, 6000, kRate, 0.5f);
    // The header promises 6000 frames while only the first 2500 are there.
    writeTruncatedTestAudio(path("in.wav"), input, kRate, kFloatWav, 2500);
    const QuavelleRun run =
        runQuavelle({"render", path("in.wav"), path("out.wav"), "--allow-truncated"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "quavelle: '" + path("in.wav") +
                           "' is truncated: its header says 6000 frames, the file holds 2500; "
                           "rendered those\n");
    // The length told is that of the frames rendered: 2500 / 48000 is 0.052 s, shown as 0.05. The
    // promised 6000 would give 0.13.
    EXPECT_EQ(run.out,
              "wrote " + path("out.wav") + ": 0.05 s, stereo, 48000 Hz, 32-bit float WAV\n");
    const Channels held{{input[0].begin(), input[0].begin() + 2500},
                        {input[1].begin(), input[1].begin() + 2500}};
    EXPECT_EQ(readTestAudio(path("out.wav")).channels, renderWithEngine(held, kRate, {}, 512));
}

// The temporary file's name is longer than the output's; it must not make a legal name fail.
TEST_F(RenderCommand, LongestOutputNamesAreWritten) {
    writeTestAudio(path("in.wav"), testSignal(1, 500, kRate, 0.5f), kRate, kFloatWav);
    // 255 bytes is the longest single name on the usual Linux file systems, and the length counts
    // the ".wav", hence the 4 taken off below.
    for (const std::size_t length : {246u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".wav";
        render({"render", path("in.wav"), path(name), "--bypass"}, path(name));
        EXPECT_TRUE(std::filesystem::is_regular_file(path(name))) << length;
    }
}

// As cp writes through a link: the file it names gets the output and the link stays a link.
TEST_F(RenderCommand, OutputThroughALinkReplacesTheFileItNames) {
    const Channels input = testSignal(2, 1000, kRate, 0.5f);
    writeTestAudio(path("in.wav"), input, kRate, kFloatWav);
    std::filesystem::create_directory(path("takes"));
    std::ofstream(path("takes/real.wav")) << "an older take";
    // The target is relative, so it is resolved from the folder that holds the link and not from
    // the directory the command runs in.
    std::filesystem::create_symlink("takes/real.wav", path("link.wav"));
    const QuavelleRun run = runQuavelle({"render", path("in.wav"), path("link.wav"), "--bypass"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The message names the link as it was given, not the file behind it.
    EXPECT_EQ(run.out.rfind("wrote " + path("link.wav") + ":", 0), 0u) << run.out;
    EXPECT_EQ(std::filesystem::read_symlink(path("link.wav")), "takes/real.wav");
    EXPECT_EQ(readTestAudio(path("takes/real.wav")).channels, input);
    // The complete listing, so a temporary file left beside the link would fail the test.
    EXPECT_EQ(folder_.names(), (std::set<std::string>{"in.wav", "link.wav", "takes"}));
}

TEST_F(RenderCommand, ReplacedOutputKeepsItsPermissions) {
    writeTestAudio(path("in.wav"), testSignal(2, 1000, kRate, 0.5f), kRate, kFloatWav);
    // Modes 0600 and 0740: one mode given to every new file could match at most one of them.
    for (const auto permissions :
         {std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
          std::filesystem::perms::owner_all | std::filesystem::perms::group_read}) {
        // Makes the file on the first pass. On the second it truncates the output of the first,
        // whose mode stays until the next line sets the new one.
        std::ofstream(path("out.wav")) << "old";
        std::filesystem::permissions(path("out.wav"), permissions);
        render({"render", path("in.wav"), path("out.wav"), "--bypass"}, path("out.wav"));
        EXPECT_EQ(std::filesystem::status(path("out.wav")).permissions(), permissions);
    }
}

// Not-a-number samples are not clipped ones: they are counted and said for what they are.
TEST_F(RenderCommand, NotANumberSamplesAreCountedApart) {
    Channels input = testSignal(2, 1000, kRate, 0.5f);
    // Three samples that are not numbers, spread over both channels, and below them one that is
    // merely too large: the messages must report 3 and 1, not 4 of either.
    input[0][10] = input[0][20] = input[1][30] = NAN;
    input[1][40] = 1.5f;
    writeTestAudio(path("in.wav"), input, kRate, kFloatWav);
    const QuavelleRun integer = runQuavelle(
        {"render", path("in.wav"), path("a.wav"), "--bypass", "--bits", "16", "--no-dither"});
    ASSERT_EQ(integer.exitCode, 0) << integer.err;
    EXPECT_EQ(integer.err, "quavelle: 1 samples clipped in '" + path("a.wav") +
                               "'\nquavelle: 3 samples in '" + path("a.wav") +
                               "' were not numbers; written as 0\n");
    const auto samples = readIntegerSamples(path("a.wav"), 16);
    EXPECT_EQ(samples[0][10], 0);
    EXPECT_EQ(samples[1][30], 0);

    // As float the 1.5 fits, so the clipping message must be gone. The samples are not compared,
    // because a NaN is unequal even to itself and == on the channels would fail.
    const QuavelleRun floats =
        runQuavelle({"render", path("in.wav"), path("b.wav"), "--bypass", "--bits", "32f"});
    ASSERT_EQ(floats.exitCode, 0) << floats.err;
    EXPECT_EQ(floats.err, "quavelle: 3 samples in '" + path("b.wav") +
                              "' were not numbers; kept as they are\n");
}

struct PipedCase {
    const char* name;
    int format;
    // Appended to "a" for the run from the file and to "b" for the piped one, so that both outputs
    // have the same extension.
    const char* out;
};

void PrintTo(const PipedCase& c, std::ostream* out) {
    *out << c.name;
}

class PipedInput : public RenderCommand, public ::testing::WithParamInterface<PipedCase> {};

// `cat IN | quavelle render /dev/stdin OUT` writes what `quavelle render IN OUT` writes.
TEST_P(PipedInput, RendersAsTheFileDoes) {
    const PipedCase& c = GetParam();
    // The name has no extension, so the input's format must be recognized from its content, as it
    // must be on standard input.
    writeTestAudio(path("in"), testSignal(2, 6000, kRate, 0.5f), kRate, c.format);
    const QuavelleRun file = runQuavelle({"render", path("in"), path(std::string("a") + c.out)});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    // A pipe cannot be sought in, unlike the file of the first run, so a reader that needs to go
    // back has to keep what it has read.
    const QuavelleRun piped = runQuavelleFed(
        {"render", "/dev/stdin", path(std::string("b") + c.out)}, fileBytes(path("in")));
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err, file.err);
    // Byte for byte, which for the 16-bit outputs depends on the dither being the same in both
    // runs.
    EXPECT_EQ(fileBytes(path(std::string("b") + c.out)), fileBytes(path(std::string("a") + c.out)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipedInput,
    ::testing::Values(PipedCase{"Aiff16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, ".aiff"},
                      PipedCase{"Aiff32", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, ".aiff"},
                      PipedCase{"WavImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, ".wav"},
                      PipedCase{"WavMsAdpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, ".wav"},
                      PipedCase{"Flac16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ".flac"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TailCase {
    const char* name;
    // Passed to --tail as it stands: a length in seconds, or `auto`.
    const char* tail;
    float feedback;
};

void PrintTo(const TailCase& c, std::ostream* out) {
    *out << c.name;
}

class RenderedTail : public RenderCommand, public ::testing::WithParamInterface<TailCase> {
protected:
    // A whole number of slices of input, so that the tail's slices fall where the reference's do.
    static constexpr std::size_t kInputFrames = 12 * 512;

    // What the engine makes of the input followed by `silence` frames of silence.
    Channels reference(const Channels& input, std::size_t silence) const {
        // Silence is real input to the engine here, zeros after the last frame, so delayed sound
        // and feedback go on ringing into it.
        Channels padded = input;
        for (auto& channel : padded)
            channel.resize(channel.size() + silence, 0.0f);
        EngineSettings settings;
        settings.feedback = GetParam().feedback;
        return renderWithEngine(padded, kRate, settings, 512);
    }

    Channels renderWithTail(const Channels& input) {
        writeTestAudio(path("in.wav"), input, kRate, kFloatWav);
        // to_string writes six decimals: 0.5 becomes "0.500000" and reads back exactly. A feedback
        // value that needs more digits would make the command and the reference differ.
        return render({"render", path("in.wav"), path("out.wav"), "--tail", GetParam().tail,
                       "--param", "feedback=" + std::to_string(GetParam().feedback)},
                      path("out.wav"))
            .channels;
    }
};

// A fixed tail is the engine fed silence for that long, exactly.
TEST_P(RenderedTail, FixedLengthRingsOn) {
    const Channels input = testSignal(2, kInputFrames, kRate, 0.5f);
    const Channels out = renderWithTail(input);
    const Channels expected = reference(input, 12000); // 0.25 s
    // Equality covers the length as well: 6144 frames of input and 12000 of tail make 18144.
    EXPECT_EQ(out, expected);
    // Frame 7144, about 21 ms after the input ends. Without this check two silent tails would pass
    // as equal.
    EXPECT_GT(std::fabs(out[0][kInputFrames + 1000]), 1e-3f) << "the voices ring after the input";
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderedTail,
                         ::testing::Values(TailCase{"NoFeedback", "0.25", 0.0f},
                                           TailCase{"Feedback", "0.25", 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, so that the `auto` cases run only the test below and the fixed lengths only
// the one above.
class AutomaticTail : public RenderedTail {};

// `auto` ends at the last frame at or above -100 dBFS, once 0.1 s after it have stayed below.
TEST_P(AutomaticTail, EndsWhereTheOutputFallsSilent) {
    const Channels input = testSignal(2, kInputFrames, kRate, 0.5f);
    const Channels out = renderWithTail(input);
    const std::size_t length = out[0].size();
    // ASSERT, because the subtraction below is unsigned and would wrap if the output were shorter
    // than the input.
    ASSERT_GT(length, kInputFrames + 1000) << "the tail rings for a while";
    // The reference runs 4800 frames, 0.1 s, past the end of the output, to show what the command
    // left out.
    const Channels expected = reference(input, length - kInputFrames + 4800);
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_TRUE(std::equal(out[c].begin(), out[c].end(), expected[c].begin())) << c;
        // -100 dBFS is an amplitude of 10^(-100/20) = 1e-5. Had the command stopped a frame too
        // early, the first frame checked here would reach that level.
        for (std::size_t i = length; i < expected[c].size(); ++i)
            ASSERT_LT(std::fabs(expected[c][i]), 1e-5f) << "channel " << c << ", frame " << i;
    }
    // The other side of the limit: the last frame must reach the level in at least one channel, so
    // an output even one frame too long fails. With the loop above this fixes the end to a single
    // frame.
    EXPECT_GE(std::max(std::fabs(out[0].back()), std::fabs(out[1].back())), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutomaticTail,
                         ::testing::Values(TailCase{"NoFeedback", "auto", 0.0f},
                                           TailCase{"Feedback", "auto", 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Quavelle::Host
