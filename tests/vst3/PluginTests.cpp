// Both plug-ins of the built bundle, made, connected and run as a host does, against the shared
// core they wrap (PluginCore, driven directly): the parameters and their text, the parameter
// queues of a process call applied from the frames they name, a flush, the bypass, silence,
// the buses and the state.

#include "PluginInstance.h"
#include "TestBundle.h"
#include "dsp/ChorusConstants.h"
#include "formats/PluginCore.h"
#include "tests/support/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using namespace VST3;

constexpr double kRate = 48000;
constexpr std::size_t kFrames = 6000;

AudioChannels signal(std::uint32_t channels, std::size_t frames = kFrames) {
    AudioChannels audio;
    for (std::uint32_t c = 0; c < channels; ++c)
        audio.push_back(
            partialsWithNoise(frames, {{0.4, (220.0 + 110 * c) / kRate, 0.3 * c}}, 0.05, 1 + c));
    return audio;
}

// A change as the oracle takes it: from `frame` on, the value the plug-in maps `normalized` to.
struct Change {
    std::size_t frame;
    ParamID id;
    double normalized;
};

// The core given the same changes at the same frames, in stretches between them, as the
// plug-in is to do; `plainOf` maps normalised values the plug-in's way.
AudioChannels coreOutput(const PluginVariant& variant, const AudioChannels& input,
                         const std::vector<Change>& changes, IEditController& plainOf) {
    auto core = PluginCore::create(variant);
    core->prepare(kRate);
    const std::size_t frames = input[0].size();
    AudioChannels output(2, std::vector<float>(frames));
    std::size_t done = 0;
    std::size_t next = 0;
    while (done < frames) {
        for (; next < changes.size() && changes[next].frame <= done; ++next)
            core->setValue(changes[next].id, plainOf.normalizedParamToPlain(
                                                 changes[next].id, changes[next].normalized));
        const std::size_t end =
            next < changes.size() ? std::min(changes[next].frame, frames) : frames;
        const float* in[2] = {&input[0][done], input.size() > 1 ? &input[1][done] : nullptr};
        float* out[2] = {&output[0][done], &output[1][done]};
        core->process(in, out, std::uint32_t(end - done));
        done = end;
    }
    return output;
}

class BothPlugins : public ::testing::TestWithParam<PluginCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(plugin_.error(), "");
        ASSERT_TRUE(plugin_.setUp(kRate));
    }
    const PluginVariant& variant() const { return *GetParam().variant; }

    PluginInstance plugin_{testModule(), GetParam().uid()};
};

TEST_P(BothPlugins, ParametersAreTheTablesAndTheBypass) {
    IEditController& controller = plugin_.controller();
    ASSERT_EQ(controller.getParameterCount(), std::int32_t(kCoreValueCount));
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id) {
        const ParamInfo& row = coreValueInfo(id);
        SCOPED_TRACE(row.name);
        ParameterInfo info{};
        ASSERT_EQ(controller.getParameterInfo(std::int32_t(id), info), kResultOk);
        EXPECT_EQ(info.id, id);
        EXPECT_EQ(std::u16string(info.title),
                  std::u16string(row.name, row.name + std::strlen(row.name)));
        EXPECT_EQ(info.stepCount, row.toggled ? 1 : 0);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue,
                         (double(row.defaultValue) - row.min) / (double(row.max) - row.min));
        EXPECT_EQ(info.unitId, kRootUnitId);
        const std::int32_t flags = id == kParamBypass
                                       ? ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass
                                   : id == kParamAdvanced ? 0
                                                          : ParameterInfo::kCanAutomate;
        EXPECT_EQ(info.flags, flags);
        EXPECT_DOUBLE_EQ(controller.getParamNormalized(id), info.defaultNormalizedValue);
    }
}

// Normalised values are the range laid linearly over 0 to 1, a toggle on from 0.5; the text is
// the editor's, and reads back.
TEST_P(BothPlugins, ValuesReadAsTheEditorShowsThem) {
    IEditController& controller = plugin_.controller();
    struct Case {
        ParamID id;
        double plain;
        const char* text;
    };
    const Case cases[] = {
        {kParamRate, 2.5, "2.5 Hz"}, {kParamRate, kParamInfos[kParamRate].min, "0.1 Hz"},
        {kParamMix, 0.25, "0.25"},   {kParamFeedback, 0.4, "0.40"},
        {kParamAdvanced, 1, "On"},   {kParamBypass, 0, "Off"},
        {kParamBypass, 1, "On"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double normalized = controller.plainParamToNormalized(c.id, c.plain);
        const ParamInfo& row = coreValueInfo(c.id);
        EXPECT_NEAR(normalized, (c.plain - row.min) / (double(row.max) - row.min), 1e-12);
        EXPECT_NEAR(controller.normalizedParamToPlain(c.id, normalized), c.plain, 1e-12);
        String128 text{};
        ASSERT_EQ(controller.getParamStringByValue(c.id, normalized, text), kResultOk);
        EXPECT_EQ(std::u16string(text), std::u16string(c.text, c.text + std::strlen(c.text)));
        // The text's value is held as the core holds it, a float.
        double back = -1;
        ASSERT_EQ(controller.getParamValueByString(c.id, text, back), kResultOk);
        EXPECT_NEAR(back, normalized, 1e-7);
    }
    EXPECT_EQ(controller.normalizedParamToPlain(kParamAdvanced, 0.49), 0.0);
    EXPECT_EQ(controller.normalizedParamToPlain(kParamAdvanced, 0.5), 1.0);
    EXPECT_EQ(controller.normalizedParamToPlain(kParamRate, 1.5), 10.0f);
    EXPECT_EQ(controller.normalizedParamToPlain(kParamRate, -1), 0.1f);
}

// Points in the queues take effect from their frames: the output is the core's, stretch by
// stretch between them. A point before the block counts from its start, one after its end from
// the next block on, and a queue of an ID that is not a parameter's is passed over.
TEST_P(BothPlugins, QueuedChangesTakeEffectFromTheirFrames) {
    const AudioChannels input = signal(variant().audioInputs);
    constexpr std::size_t kFirst = 4096;
    ParameterChanges changes;
    std::int32_t index = 0;
    auto& mix = changes.queue(kParamMix);
    mix.addPoint(100, 0.9, index);
    mix.addPoint(3000, 0.2, index);
    changes.queue(kParamRate).addPoint(2000, 0.6, index);
    changes.queue(kParamFeedback).addPoint(-5, 0.6, index);
    changes.queue(kParamDepth).addPoint(4500, 1.0, index);
    changes.queue(99).addPoint(50, 0.3, index);

    AudioChannels output(2, std::vector<float>(kFrames));
    ASSERT_EQ(plugin_.processBlock(input, output, 0, kFirst, &changes), kResultOk);
    ASSERT_EQ(plugin_.processBlock(input, output, kFirst, kFrames - kFirst, nullptr), kResultOk);

    const std::vector<Change> expected = {{0, kParamFeedback, 0.6},
                                          {100, kParamMix, 0.9},
                                          {2000, kParamRate, 0.6},
                                          {3000, kParamMix, 0.2},
                                          {kFirst, kParamDepth, 1.0}};
    EXPECT_EQ(output, coreOutput(variant(), input, expected, plugin_.controller()));
}

// A call without audio (no buffers, or none of its frames) passes its changes on: the audio
// after it is the core's with them from the start. NaN is no value and changes nothing.
TEST_P(BothPlugins, AFlushPassesTheChanges) {
    const AudioChannels input = signal(variant().audioInputs);
    ParameterChanges changes;
    std::int32_t index = 0;
    changes.queue(kParamMix).addPoint(0, 0.9, index);
    changes.queue(kParamSpread).addPoint(10, std::numeric_limits<double>::quiet_NaN(), index);
    ProcessData flush{};
    flush.symbolicSampleSize = kSample32;
    flush.inputParameterChanges = &changes;
    ASSERT_EQ(plugin_.processor().process(flush), kResultOk);
    ParameterChanges more;
    more.queue(kParamDepth).addPoint(0, 0.1, index);
    flush.numSamples = 64; // frames, but no output bus to play them into
    flush.inputParameterChanges = &more;
    ASSERT_EQ(plugin_.processor().process(flush), kResultOk);

    AudioChannels output(2, std::vector<float>(kFrames));
    ASSERT_EQ(plugin_.processBlock(input, output, 0, kFrames, nullptr), kResultOk);
    EXPECT_EQ(output, coreOutput(variant(), input, {{0, kParamMix, 0.9}, {0, kParamDepth, 0.1}},
                                 plugin_.controller()));
}

// The bypass parameter is the engine's crossfade: once it is over, the dry input on both
// outputs (the mono input on both), exactly.
TEST_P(BothPlugins, TheBypassParameterCrossfadesToTheDryInput) {
    const AudioChannels input = signal(variant().audioInputs);
    constexpr std::size_t kStart = 1000;
    ParameterChanges changes;
    std::int32_t index = 0;
    changes.queue(kParamBypass).addPoint(std::int32_t(kStart), 1.0, index);
    AudioChannels output(2, std::vector<float>(kFrames));
    ASSERT_EQ(plugin_.processBlock(input, output, 0, kFrames, &changes), kResultOk);
    EXPECT_EQ(output,
              coreOutput(variant(), input, {{kStart, kParamBypass, 1.0}}, plugin_.controller()));
    const auto fadeEnd = kStart + std::size_t(std::ceil(kRate * kBypassFadeSeconds));
    for (std::uint32_t c = 0; c < 2; ++c) {
        const auto& dry = input[std::min<std::size_t>(c, input.size() - 1)];
        EXPECT_TRUE(std::equal(output[c].begin() + long(fadeEnd), output[c].end(),
                               dry.begin() + long(fadeEnd)))
            << "channel " << c;
    }
}

// The output's silence flags name exactly the channels that are all zeros; without an input
// bus the plug-in hears silence.
TEST_P(BothPlugins, SilenceFlagsAndAMissingInput) {
    const AudioChannels input = signal(variant().audioInputs, 512);
    std::vector<float> left(512, 1.0f), right(512, 1.0f);
    float* outputs[] = {left.data(), right.data()};
    AudioBusBuffers outputBus{};
    outputBus.numChannels = 2;
    outputBus.silenceFlags = 0;
    outputBus.channelBuffers32 = outputs;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 512;
    data.numOutputs = 1;
    data.outputs = &outputBus;
    ASSERT_EQ(plugin_.processor().process(data), kResultOk);
    EXPECT_EQ(outputBus.silenceFlags, 3u);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float s) { return s == 0; }));

    AudioChannels output(2, std::vector<float>(512));
    ASSERT_EQ(plugin_.processBlock(input, output, 0, 512, nullptr), kResultOk);
    const AudioChannels silence(variant().audioInputs, std::vector<float>(1024));
    AudioChannels expected = coreOutput(
        variant(),
        [&] {
            AudioChannels both = silence;
            for (std::uint32_t c = 0; c < variant().audioInputs; ++c)
                std::copy(input[c].begin(), input[c].end(), both[c].begin() + 512);
            return both;
        }(),
        {}, plugin_.controller());
    for (auto& channel : expected)
        channel.erase(channel.begin(), channel.begin() + 512);
    EXPECT_EQ(output, expected);
}

TEST_P(BothPlugins, BusesAndArrangements) {
    IComponent& component = plugin_.component();
    IAudioProcessor& processor = plugin_.processor();
    const SpeakerArrangement in =
        variant().audioInputs == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    EXPECT_EQ(component.getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(component.getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(component.getBusCount(kEvent, kInput), 0);
    BusInfo bus{};
    ASSERT_EQ(component.getBusInfo(kAudio, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, std::int32_t(variant().audioInputs));
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
    ASSERT_EQ(component.getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 2);
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(processor.getBusArrangement(kInput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, in);
    ASSERT_EQ(processor.getBusArrangement(kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
    EXPECT_EQ(processor.getLatencySamples(), 0u);
    EXPECT_EQ(processor.getTailSamples(),
              std::uint32_t(std::ceil(PluginCore::tailSeconds() * kRate)));

    ASSERT_EQ(component.setActive(false), kResultOk);
    SpeakerArrangement ours[] = {in, SpeakerArr::kStereo};
    EXPECT_EQ(processor.setBusArrangements(&ours[0], 1, &ours[1], 1), kResultOk);
    const SpeakerArrangement other =
        in == SpeakerArr::kMono ? SpeakerArr::kStereo : SpeakerArr::kMono;
    struct Refused {
        SpeakerArrangement in, out;
        std::int32_t inCount, outCount;
    };
    for (const Refused& r :
         {Refused{other, SpeakerArr::kStereo, 1, 1}, Refused{in, SpeakerArr::kMono, 1, 1},
          Refused{in, in, 0, 1}, Refused{in, SpeakerArr::kStereo, 1, 0},
          Refused{in | SpeakerArrangement{1} << 2, SpeakerArr::kStereo, 1, 1}}) {
        SpeakerArrangement ins[] = {r.in}, outs[] = {r.out};
        EXPECT_EQ(processor.setBusArrangements(ins, r.inCount, outs, r.outCount), kResultFalse);
    }
}

std::u16string text16(const char* text) {
    return std::u16string(text, text + std::strlen(text));
}

// The component's state is the core's bytes; another instance of either plug-in opened from
// them holds the same values and plays the same audio, and the controller shows them.
TEST_P(BothPlugins, StateRoundTrip) {
    ParameterChanges changes;
    std::int32_t index = 0;
    for (const auto& [id, plain] : {std::pair{kParamRate, 4.0}, std::pair{kParamFeedback, 0.3},
                                    std::pair{kParamAdvanced, 1.0}})
        changes.queue(id).addPoint(0, plugin_.normalized(id, plain), index);
    ProcessData flush{};
    flush.symbolicSampleSize = kSample32;
    flush.inputParameterChanges = &changes;
    ASSERT_EQ(plugin_.processor().process(flush), kResultOk);
    const std::string bytes = plugin_.componentState();
    EXPECT_EQ(bytes.rfind("Quavelle state 1\n", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("\nrate=4\n"), std::string::npos) << bytes;

    PluginInstance opened(testModule(), GetParam().uid());
    MemoryStream stream(bytes);
    ASSERT_EQ(opened.component().setState(&stream), kResultOk);
    EXPECT_EQ(opened.componentState(), bytes);
    stream.rewind();
    ASSERT_EQ(opened.controller().setComponentState(&stream), kResultOk);
    EXPECT_DOUBLE_EQ(opened.controller().getParamNormalized(kParamRate),
                     plugin_.normalized(kParamRate, 4));
    EXPECT_EQ(opened.controller().getParamNormalized(kParamAdvanced), 1.0);
    ASSERT_TRUE(opened.setUp(kRate));
    ASSERT_EQ(plugin_.component().setActive(false), kResultOk);
    ASSERT_EQ(plugin_.component().setActive(true), kResultOk);
    const AudioChannels input = signal(variant().audioInputs);
    EXPECT_EQ(opened.process(input, 512), plugin_.process(input, 512));

    // The controller's own state: the same format, the same values.
    MemoryStream controllerState;
    ASSERT_EQ(opened.controller().getState(&controllerState), kResultOk);
    EXPECT_EQ(controllerState.bytes(), bytes);
    String128 text{};
    PluginInstance third(testModule(), GetParam().uid());
    controllerState.rewind();
    ASSERT_EQ(third.controller().setState(&controllerState), kResultOk);
    third.controller().getParamStringByValue(
        kParamRate, third.controller().getParamNormalized(kParamRate), text);
    EXPECT_EQ(std::u16string(text), text16("4.0 Hz"));
}

// Bytes the core refuses, or a stream that fails, leave every value as it was.
TEST_P(BothPlugins, ARefusedStateChangesNothing) {
    const std::string before = plugin_.componentState();
    std::string good = before;
    const std::string cases[] = {"",
                                 "Quavelle state 2\nrate=2\n",
                                 "Other state 1\nrate=2\n",
                                 "Quavelle state 1\nrate=2\nmix=oops\n",
                                 "Quavelle state 1\nrate=2\nrate=3\n",
                                 before + std::string(70000, 'x')};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 30));
        MemoryStream stream(bytes);
        EXPECT_EQ(plugin_.component().setState(&stream), kResultFalse);
        stream.rewind();
        EXPECT_EQ(plugin_.controller().setComponentState(&stream), kResultFalse);
        stream.rewind();
        EXPECT_EQ(plugin_.controller().setState(&stream), kResultFalse);
        EXPECT_EQ(plugin_.componentState(), before);
        EXPECT_DOUBLE_EQ(plugin_.controller().getParamNormalized(kParamRate),
                         plugin_.normalized(kParamRate, 1.0));
    }
    MemoryStream broken(before);
    broken.failEverything();
    EXPECT_EQ(plugin_.component().setState(&broken), kResultFalse);
    EXPECT_EQ(plugin_.component().getState(&broken), kResultFalse);
    EXPECT_EQ(plugin_.controller().getState(&broken), kResultFalse);
}

INSTANTIATE_TEST_SUITE_P(Plugins, BothPlugins, ::testing::ValuesIn(kPluginCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Quavelle::Test
