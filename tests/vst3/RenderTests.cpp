// Both plug-ins against `quavelle render` (the Audio Unit through the host tool) of the same
// 32-bit float file with the same settings: the same bits, whatever the host's block length,
// in place or not. The mono-in plug-in's left output is the component's mono render. The
// settings reach the plug-in as a host's automation does, in the first block's queues.

#include "PluginInstance.h"
#include "TestBundle.h"
#include "params/ParamInfo.h"
#include "tests/support/TestSignal.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using namespace VST3;

constexpr int kRate = 48000;
constexpr std::size_t kFrames = 12000;

// The settings, as quavelle takes them and as the plug-in gets them (plain, by ID).
const std::map<ParamID, double> kSettings = {{kParamRate, 3.5},   {kParamDepth, 0.8},
                                             {kParamRandom, 0.7}, {kParamMix, 0.65},
                                             {kParamSpread, 0.9}, {kParamFeedback, 0.4}};

// Each setting starts with its own space, so the text can be appended straight to a command.
// std::to_string writes six decimals, 3.5 as 3.500000, which is enough for the values in
// kSettings.
std::string settingsArguments() {
    std::string arguments;
    for (const auto& [id, plain] : kSettings)
        arguments +=
            " --param " + std::string(kParamInfos[id].identifier) + "=" + std::to_string(plain);
    return arguments;
}

// Needs at least one channel, and the others no shorter than the first, whose length is taken as
// the frame count. False when the file can't be opened or comes out short.
bool writeWav(const std::filesystem::path& path, const AudioChannels& audio) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = int(audio.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < audio[0].size(); ++i)
        for (const auto& channel : audio)
            interleaved.push_back(channel[i]);
    // sf_writef_float counts frames, not single samples, so the result is compared with the length
    // of one channel.
    const auto written = sf_writef_float(file, interleaved.data(), sf_count_t(audio[0].size()));
    sf_close(file);
    return written == sf_count_t(audio[0].size());
}

// An unopenable file gives no channels at all, which the caller's check of the channel count
// catches.
AudioChannels readWav(const std::filesystem::path& path) {
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> interleaved(std::size_t(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    AudioChannels audio(std::size_t(info.channels), std::vector<float>(std::size_t(info.frames)));
    // Undoes the interleaving: in a stereo file, frame 3 of the right channel is at 3 * 2 + 1 = 7.
    for (std::size_t i = 0; i < std::size_t(info.frames); ++i)
        for (std::size_t c = 0; c < audio.size(); ++c)
            audio[c][i] = interleaved[i * audio.size() + c];
    return audio;
}

class AgainstTheHostTool : public ::testing::TestWithParam<PluginCase> {
protected:
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // `quavelle render` of input with the settings.
    AudioChannels componentRender(const AudioChannels& input) {
        const auto in = folder_ / "in.wav";
        const auto out = folder_ / "out.wav";
        EXPECT_TRUE(writeWav(in, input));
        // The single quotes keep paths with spaces whole in the shell. 32-bit float output matches
        // the plug-in's samples, so that no rounding to integers gets in the way of an exact
        // comparison.
        const std::string command = std::string("'") + QUAVELLE_TOOL + "' render '" + in.string() +
                                    "' '" + out.string() + "' --bits 32f" + settingsArguments() +
                                    " >/dev/null";
        // ASSERT_EQ can't be used in a function that returns a value, so a failed command is
        // recorded here and the test goes on to its own checks of the size.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readWav(out);
    }

    // The process ID keeps test programs running at the same time out of each other's files.
    // Within one program the tests share the name, each removing the folder when it ends.
    std::filesystem::path folder_ = [] {
        auto folder = std::filesystem::temp_directory_path() /
                      ("quavelle-vst3-render-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return folder;
    }();
};

TEST_P(AgainstTheHostTool, RendersTheSameBits) {
    const std::uint32_t channels = GetParam().variant->audioInputs;
    AudioChannels input;
    // Phase and last argument differ by channel, so the two channels of a stereo input aren't
    // copies and a mix-up between them would show.
    for (std::uint32_t c = 0; c < channels; ++c)
        input.push_back(partialsWithNoise(
            kFrames, {{0.5, 196.0 / kRate, 0}, {0.2, 523.0 / kRate, double(c)}}, 0.02, 7 + c));
    const AudioChannels expected = componentRender(input);
    // These two stop the test before a failed render is indexed below.
    ASSERT_EQ(expected.size(), channels);
    ASSERT_EQ(expected[0].size(), kFrames);

    // 37 doesn't divide 12000: 324 full blocks leave one of 12 frames, and 512 leaves 224, so
    // short last blocks are covered too.
    for (const std::size_t block : {std::size_t(1), std::size_t(37), std::size_t(512), kFrames}) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE("block " + std::to_string(block) + (inPlace ? " in place" : ""));
            // Made anew for each run, since sound or settings left over from the run before would
            // change the output.
            PluginInstance plugin(testModule(), GetParam().uid());
            ASSERT_EQ(plugin.error(), "");
            ASSERT_TRUE(plugin.setUp(kRate, std::int32_t(block)));
            const AudioChannels output = plugin.process(input, block, inPlace, kSettings);
            // Goes by input channels: for the mono-in plug-in only output 0 has a counterpart in
            // the tool's file.
            for (std::uint32_t c = 0; c < channels; ++c)
                EXPECT_EQ(output[c], expected[c]) << "channel " << c;
        }
    }
}

// These names become part of the test names, where GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Plugins, AgainstTheHostTool, ::testing::ValuesIn(kPluginCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Quavelle::Test
