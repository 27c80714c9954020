// The built Quavelle.clap in a host of the test's own: the factory and its two plug-ins, the
// bits of `quavelle render` with the same settings, parameter events at their frames, flush,
// state, and what a host can get wrong.

#include "ClapHost.h"
#include "PluginInstance.h"
#include "RenderedFiles.h"
#include "formats/PluginIdentity.h"
#include "params/ParamInfo.h"
#include "tests/support/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>

namespace Quavelle::Test {
namespace {

using namespace Quavelle::Clap;

// Tests pick the variants by position: BitForBit relies on the second one having a single input to
// choose its mono files.
const PluginVariant& kStereo = kVariants[0];
const PluginVariant& kMonoIn = kVariants[1];
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Settings away from the defaults, by symbol and by ID.
const std::pair<Id, double> kSettings[] = {{kParamRate, 3.5},   {kParamDepth, 0.8},
                                           {kParamRandom, 0.7}, {kParamMix, 0.65},
                                           {kParamSpread, 0.9}, {kParamFeedback, 0.4}};

// Builds the command-line twin of addSettings() from the same table, so the renderer and the
// plug-in cannot drift apart. Each ID doubles as a row number in kParamInfos. std::to_string
// writes six decimals, so 3.5 is passed as 3.500000, and the leading space lets the result be
// appended to a command.
std::string quavelleParams() {
    std::string arguments;
    for (const auto& [id, value] : kSettings)
        arguments +=
            std::string(" --param ") + kParamInfos[id].identifier + "=" + std::to_string(value);
    return arguments;
}

// Everything goes in at frame 0, so the settings hold from the first sample of a block, or at once
// when the list is given to flush.
void addSettings(InputEventList& events) {
    for (const auto& [id, value] : kSettings)
        events.addValue(0, id, value);
}

// The arguments vary with the channel (0.010 and 1 for the first, 0.013 and 2 for the second), so
// a stereo signal is not one channel given twice.
Channels signal(const PluginVariant& variant, std::size_t frames) {
    Channels input;
    for (std::uint32_t c = 0; c < variant.audioInputs; ++c)
        input.push_back(partialsWithNoise(frames, {{0.3, 0.01 + 0.003 * c, 0.5}, {0.2, 0.0007, 0}},
                                          0.05, c + 1));
    return input;
}

TEST(ClapEntry, DeclaresVersionOneTwoAndOneFactory) {
    const ClapLibrary& library = builtPlugin();
    ASSERT_EQ(library.error(), "");
    EXPECT_EQ(library.entry()->clapVersion.major, 1u);
    EXPECT_EQ(library.entry()->clapVersion.minor, 2u);
    // An ID the entry does not offer and a null ID both have to give null rather than the plug-in
    // factory.
    EXPECT_EQ(library.entry()->getFactory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ(library.entry()->getFactory(nullptr), nullptr);
}

TEST(ClapEntry, OffersTheFactoryOnlyWhileInitialised) {
    const ClapLibrary& library = builtPlugin();
    ASSERT_EQ(library.error(), "");
    // The library arrives here initialised once. The count goes to 0 with this call, then to 1, 2
    // and back to 1 below, so the library is left initialised for the tests that use it
    // afterwards.
    library.entry()->deinit();
    EXPECT_EQ(library.entry()->getFactory(kPluginFactoryId), nullptr);
    // A second init before the matching deinit nests: the factory stays until the last one.
    ASSERT_TRUE(library.entry()->init(QUAVELLE_CLAP_PLUGIN));
    ASSERT_TRUE(library.entry()->init(QUAVELLE_CLAP_PLUGIN));
    library.entry()->deinit();
    EXPECT_EQ(library.entry()->getFactory(kPluginFactoryId), library.factory());
}

TEST(ClapFactory, ListsTheStereoAndTheMonoInPlugIn) {
    const PluginFactory* factory = builtPlugin().factory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->getPluginCount(factory), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const PluginDescriptor* descriptor = factory->getPluginDescriptor(factory, i);
        ASSERT_NE(descriptor, nullptr);
        // This compares text, not addresses, because pluginId() gives a std::string. The fields
        // below compare two C strings and so need EXPECT_STREQ.
        EXPECT_EQ(descriptor->id, Identity::pluginId(kVariants[i]));
        EXPECT_STREQ(descriptor->name, kVariants[i].name);
        EXPECT_STREQ(descriptor->vendor, Identity::kMaintainerName);
        EXPECT_STREQ(descriptor->version, Identity::kVersion);
        ASSERT_NE(descriptor->features, nullptr);
        EXPECT_STREQ(descriptor->features[0], "audio-effect");
    }
    // Two plug-ins have the indices 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(factory->getPluginDescriptor(factory, 2), nullptr);
    ClapHost host({});
    EXPECT_EQ(factory->createPlugin(factory, host.host(), "https://quavelle.org/other"), nullptr);
    EXPECT_EQ(factory->createPlugin(factory, nullptr, Identity::pluginId(kStereo).c_str()),
              nullptr);
    // A copy of the host that differs only in its version, so the refusal can come from nothing
    // else. CLAP counts versions before 1.0.0 as incompatible.
    Host old = *host.host();
    old.clapVersion = {0, 9, 0};
    EXPECT_EQ(factory->createPlugin(factory, &old, Identity::pluginId(kStereo).c_str()), nullptr);
}

TEST(ClapPlugin, DescribesItsPortsParametersAndLatency) {
    ClapHost host({});
    for (const PluginVariant& variant : kVariants) {
        PluginInstance plugin(host, variant);
        ASSERT_TRUE(plugin.valid());
        const auto* ports = plugin.extension<PluginAudioPorts>(kExtAudioPorts);
        ASSERT_NE(ports, nullptr);
        AudioPortInfo info{};
        // One port each way: index 0 must be described and, on the output side, index 1 refused.
        // Only the input's channel count depends on the variant, while the output is stereo for
        // both.
        ASSERT_EQ(ports->count(plugin.plugin(), true), 1u);
        ASSERT_TRUE(ports->get(plugin.plugin(), 0, true, &info));
        EXPECT_EQ(info.channelCount, variant.audioInputs);
        EXPECT_EQ(info.flags & kAudioPortIsMain, kAudioPortIsMain);
        ASSERT_TRUE(ports->get(plugin.plugin(), 0, false, &info));
        EXPECT_EQ(info.channelCount, 2u);
        EXPECT_STREQ(info.portType, kPortStereo);
        EXPECT_FALSE(ports->get(plugin.plugin(), 1, false, &info));

        const PluginParams& params = plugin.params();
        // The extra one is the bypass, which has its own row, kBypassInfo, outside kParamInfos. It
        // comes last, at index kParamCount, and the loop therefore runs up to and including that
        // index.
        ASSERT_EQ(params.count(plugin.plugin()), kParamCount + 1);
        for (std::uint32_t i = 0; i <= kParamCount; ++i) {
            Clap::ParamInfo param{};
            ASSERT_TRUE(params.getInfo(plugin.plugin(), i, &param));
            const Quavelle::ParamInfo& row = i < kParamCount ? kParamInfos[i] : kBypassInfo;
            // IDs equal indices, which is what lets the tests use an ID as a row number and loop
            // over IDs from 0.
            EXPECT_EQ(param.id, i);
            EXPECT_STREQ(param.name, row.name);
            EXPECT_EQ(param.minValue, row.min);
            EXPECT_EQ(param.maxValue, row.max);
            EXPECT_EQ(param.defaultValue, row.defaultValue);
            EXPECT_EQ(plugin.value(i), row.defaultValue);
            // The flags are derived from the table: an editorOnly row must not be offered for
            // automation, a toggled row must be stepped, and the bypass flag belongs to one ID
            // alone.
            const bool automatable = (param.flags & kParamIsAutomatable) != 0;
            EXPECT_EQ(automatable, !row.editorOnly) << row.name;
            EXPECT_EQ((param.flags & kParamIsStepped) != 0, row.toggled) << row.name;
            EXPECT_EQ((param.flags & kParamIsBypass) != 0, i == kParamBypass) << row.name;
        }
        const auto* latency = plugin.extension<PluginLatency>(kExtLatency);
        ASSERT_NE(latency, nullptr);
        // The tail is counted in frames, so it needs a rate. At 44100 the expected value is 4.648
        // * 44100 = 204976.8, rounded up to 204977; a tail worked out for 48000 would be about
        // 223104 and fail.
        ASSERT_TRUE(plugin.activate(44100));
        EXPECT_EQ(latency->get(plugin.plugin()), 0u);
        const auto* tail = plugin.extension<PluginTail>(kExtTail);
        ASSERT_NE(tail, nullptr);
        // The component's tail time, 4.648 s, in frames of the active rate.
        EXPECT_EQ(tail->get(plugin.plugin()), std::uint32_t(std::ceil(4.648 * 44100)));
    }
}

TEST(ClapPlugin, ShowsValuesAsTheEditorDoes) {
    ClapHost host({});
    PluginInstance plugin(host, kStereo);
    const PluginParams& params = plugin.params();
    char text[64];
    ASSERT_TRUE(params.valueToText(plugin.plugin(), kParamRate, 1.0, text, sizeof text));
    EXPECT_STREQ(text, "1.0 Hz");
    ASSERT_TRUE(params.valueToText(plugin.plugin(), kParamBypass, 1.0, text, sizeof text));
    EXPECT_STREQ(text, "On");
    // A buffer too small gets the text cut, still ended.
    ASSERT_TRUE(params.valueToText(plugin.plugin(), kParamRate, 1.0, text, 4));
    EXPECT_STREQ(text, "1.0");
    EXPECT_FALSE(params.valueToText(plugin.plugin(), 99, 1.0, text, sizeof text));
    double value = 0;
    // Text with its unit is read back, so what valueToText writes can be typed in again. Text with
    // no number in it and a null pointer are refused.
    ASSERT_TRUE(params.textToValue(plugin.plugin(), kParamRate, "2.5 Hz", &value));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(params.textToValue(plugin.plugin(), kParamRate, "fast", &value));
    EXPECT_FALSE(params.textToValue(plugin.plugin(), kParamRate, nullptr, &value));
}

// Both plug-ins give the Audio Unit's bits for the same input and settings, whatever the
// blocks and in place or not; the mono-in plug-in's left output is the component's mono render.
struct RenderCase {
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    const PluginVariant* variant;
    // Sizes such as 100 and 33 are not powers of two, so the result cannot depend on the plug-in
    // getting blocks of a convenient length.
    std::size_t block;
    bool inPlace;
};

// GoogleTest finds this overload by argument type and prints the name for a failing case instead
// of the bytes of the struct.
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundsLikeTheComponent : public ::testing::TestWithParam<RenderCase> {
protected:
    // Runs once before the cases, so that they share the renders. The order matters: stereo.wav is
    // made first, mono.wav is cut from its left channel, and only then can both be rendered with
    // the settings. An ASSERT that fails here leaves files_ set, and TearDownTestSuite still
    // deletes it.
    static void SetUpTestSuite() {
        files_ = new RenderedFiles;
        ASSERT_TRUE(files_->quavelle("render stereo.wav --bits 32f --stereo"));
        const auto stereo = RenderedFiles::read(files_->path("stereo.wav"));
        ASSERT_TRUE(stereo);
        // 48000 is also the default rate of activateAndStart(), so the plug-in and the renderer
        // work at the same rate.
        ASSERT_TRUE(RenderedFiles::write(files_->path("mono.wav"), {(*stereo)[0]}, 48000));
        ASSERT_TRUE(
            files_->quavelle("render stereo.wav component.wav --bits 32f" + quavelleParams()));
        ASSERT_TRUE(
            files_->quavelle("render mono.wav component-mono.wav --bits 32f" + quavelleParams()));
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    // Static because GoogleTest builds a new fixture object for each case, while the rendered
    // files have to outlast them.
    static RenderedFiles* files_;
};

RenderedFiles* SoundsLikeTheComponent::files_ = nullptr;

TEST_P(SoundsLikeTheComponent, BitForBit) {
    const RenderCase& c = GetParam();
    const bool mono = c.variant->audioInputs == 1;
    const auto input = RenderedFiles::read(files_->path(mono ? "mono.wav" : "stereo.wav"));
    const auto expected =
        RenderedFiles::read(files_->path(mono ? "component-mono.wav" : "component.wav"));
    ASSERT_TRUE(input && expected);
    ClapHost host({});
    PluginInstance plugin(host, *c.variant);
    ASSERT_TRUE(plugin.activateAndStart());
    // The settings are sent with the first block only; later blocks get empty lists and must keep
    // the values.
    const Channels output = plugin.run(
        *input, c.block,
        [](std::size_t start, InputEventList& events) {
            if (start == 0)
                addSettings(events);
        },
        c.inPlace);
    // Runs over the channels of the expected file, not of the output: for the mono-in plug-in only
    // the left output has a counterpart in the mono render.
    for (std::size_t channel = 0; channel < expected->size(); ++channel)
        EXPECT_TRUE(output[channel] == (*expected)[channel]) << "channel " << channel;

    // The settings mattered.
    PluginInstance defaults(host, *c.variant);
    // A fresh instance that gets no events. If its left channel matched, the comparison above
    // would pass even for a plug-in and a renderer that both ignored the settings.
    ASSERT_TRUE(defaults.activateAndStart());
    EXPECT_FALSE(defaults.run(*input, c.block)[0] == output[0]);
}

INSTANTIATE_TEST_SUITE_P(
    BothPlugIns, SoundsLikeTheComponent,
    ::testing::Values(RenderCase{"stereo_blocks_of_256", &kStereo, 256, false},
                      RenderCase{"stereo_blocks_of_100_in_place", &kStereo, 100, true},
                      RenderCase{"mono_in_blocks_of_512", &kMonoIn, 512, false},
                      RenderCase{"mono_in_blocks_of_33_in_place", &kMonoIn, 33, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An event takes effect at its frame: the block split there sounds as two blocks, the second
// one's event at its start. Events past the block take effect at its end; out of order, at once.
struct EventCase {
    const char* name;
    // Kept in frame order and never empty: the test takes the first entry as the earliest change
    // and the last as the value that remains.
    std::vector<std::pair<std::uint32_t, double>> mixAt; // frame, value
    // Must name each event frame inside the block other than 0, since an event is handed to the
    // split instance only where a part begins at its frame.
    std::vector<std::uint32_t> splits;                   // where the expected blocks break
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class ParameterEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ParameterEvents, TakeEffectAtTheirFrame) {
    const EventCase& c = GetParam();
    constexpr std::size_t kFrames = 2048;
    const Channels input = signal(kStereo, kFrames);
    ClapHost host({});

    PluginInstance evented(host, kStereo);
    ASSERT_TRUE(evented.activateAndStart());
    InputEventList events;
    for (const auto& [frame, value] : c.mixAt)
        events.addValue(frame, kParamMix, value);
    Channels actual(2, std::vector<float>(kFrames));
    // The whole signal is one block here, so frames 0 to 2047 are inside it and the event frames
    // are used as they stand.
    ASSERT_EQ(evented.process(input, actual, 0, kFrames, &events), kProcessTail);

    PluginInstance split(host, kStereo);
    ASSERT_TRUE(split.activateAndStart());
    Channels expected(2, std::vector<float>(kFrames));
    std::size_t start = 0;
    // For the case three_in_order the ends are 100, 900, 2047 and 2048, giving parts of 100, 800,
    // 1147 and 1 frames. With no splits there is one part of 2048 frames.
    std::vector<std::uint32_t> ends = c.splits;
    ends.push_back(kFrames);
    for (const std::uint32_t end : ends) {
        // An event past the block is in no part: it takes effect after the block.
        InputEventList atStart;
        // Frames are counted from the start of a part, so the event at 900 goes in at 0 of the
        // part that begins there. Two events at one frame keep their order, and the later value
        // wins.
        for (const auto& [frame, value] : c.mixAt)
            if (frame == start)
                atStart.addValue(0, kParamMix, value);
        split.process(input, expected, start, end - start, &atStart);
        start = end;
    }
    EXPECT_TRUE(actual == expected);

    PluginInstance plain(host, kStereo);
    ASSERT_TRUE(plain.activateAndStart());
    Channels unchanged(2, std::vector<float>(kFrames));
    plain.process(input, unchanged, 0, kFrames);
    // An event at 5000 lies past the 2048 frames and cannot alter this block, so past_the_end
    // skips these checks. For an event at frame 0 the range before it is empty and only the
    // difference below counts.
    if (!c.mixAt.empty() && c.mixAt[0].first < kFrames) {
        const std::size_t first = c.mixAt[0].first;
        EXPECT_TRUE(
            std::equal(actual[0].begin(), actual[0].begin() + long(first), unchanged[0].begin()))
            << "before its frame an event changes nothing";
        EXPECT_FALSE(actual[0] == unchanged[0]);
    }
    // Holds for past_the_end too: although its event is timed for frame 5000, the value is 1.0
    // once the block is done.
    EXPECT_FLOAT_EQ(evented.value(kParamMix), c.mixAt.back().second);
}

INSTANTIATE_TEST_SUITE_P(MidBlock, ParameterEvents,
                         ::testing::Values(EventCase{"one_mid_block", {{1000, 1.0}}, {1000}},
                                           EventCase{"at_the_first_frame", {{0, 0.0}}, {}},
                                           EventCase{
                                               "two_at_one_frame", {{700, 0.0}, {700, 1.0}}, {700}},
                                           EventCase{"three_in_order",
                                                     {{100, 0.0}, {900, 1.0}, {2047, 0.2}},
                                                     {100, 900, 2047}},
                                           EventCase{"past_the_end", {{5000, 1.0}}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClapFlush, TakesTheHostsValuesWithoutAudio) {
    ClapHost host({});
    const Channels input = signal(kStereo, 4096);
    // Inactive: the main thread flushes, and the values are there for the first block.
    PluginInstance flushed(host, kStereo);
    InputEventList events;
    addSettings(events);
    OutputEventList out;
    // Comes before activation on purpose: the values have to be kept by the instance and then
    // survive activate().
    flushed.params().flush(flushed.plugin(), events.list(), out.list());
    // Values that came from the host are not sent back to it as output events.
    EXPECT_TRUE(out.events().empty());
    for (const auto& [id, value] : kSettings)
        EXPECT_FLOAT_EQ(flushed.value(id), value);
    ASSERT_TRUE(flushed.activateAndStart());

    PluginInstance evented(host, kStereo);
    ASSERT_TRUE(evented.activateAndStart());
    // The other way to the same settings: as events at frame 0 of the first block. Equal output
    // from the first sample on means that flushed values take hold as promptly as these.
    const auto firstBlock = [](std::size_t start, InputEventList& list) {
        if (start == 0)
            addSettings(list);
    };
    EXPECT_TRUE(flushed.run(input, 512) == evented.run(input, 512, firstBlock));

    // Active: the audio thread flushes between blocks; the main thread may not.
    InputEventList later;
    later.addValue(0, kParamDepth, 0.1);
    // The instance is active by now, so with this flag false the flush must be ignored, and the
    // depth stays at the 0.8 from kSettings. The same call with the flag true brings it to 0.1.
    host.audioThread = false;
    flushed.params().flush(flushed.plugin(), later.list(), out.list());
    EXPECT_FLOAT_EQ(flushed.value(kParamDepth), 0.8);
    host.audioThread = true;
    flushed.params().flush(flushed.plugin(), later.list(), out.list());
    EXPECT_FLOAT_EQ(flushed.value(kParamDepth), 0.1);
    // NULL lists are no events.
    flushed.params().flush(flushed.plugin(), nullptr, nullptr);
}

// A state that another instance restores: every value, and the sound they make.
TEST(ClapState, RestoresEveryValueInAnotherInstance) {
    ClapHost host({});
    PluginInstance saved(host, kMonoIn);
    InputEventList events;
    addSettings(events);
    // kSettings leaves out these two, so they are added by hand to be part of the saved state.
    events.addValue(0, kParamAdvanced, 1);
    events.addValue(0, kParamBypass, 1);
    saved.params().flush(saved.plugin(), events.list(), nullptr);
    const std::string bytes = saved.saveState();
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    ASSERT_EQ(bytes.rfind("Quavelle state 1\n", 0), 0u) << bytes;

    PluginInstance restored(host, kMonoIn);
    // Both instances share this host and its counter, so only the growth across loadState() is
    // looked at, not the count itself.
    const int rescansBefore = host.rescans;
    // Streams may move a byte at a time.
    ASSERT_TRUE(restored.loadState(bytes, 1));
    EXPECT_GT(host.rescans, rescansBefore) << "the host is told to read the values again";
    // Exact equality, unlike the float comparisons elsewhere: saving and loading must not round a
    // value.
    for (Id id = 0; id <= kParamCount; ++id)
        EXPECT_EQ(restored.value(id), saved.value(id)) << id;

    // The same sound, bypass and all, after turning the bypass off in both.
    InputEventList on;
    // Comparing two bypassed instances would say little about the other settings, so the effect is
    // switched back on before the audio is compared.
    on.addValue(0, kParamBypass, 0);
    const Channels input = signal(kMonoIn, 3000);
    for (PluginInstance* plugin : {&saved, &restored}) {
        plugin->params().flush(plugin->plugin(), on.list(), nullptr);
        ASSERT_TRUE(plugin->activateAndStart());
    }
    EXPECT_TRUE(saved.run(input, 300) == restored.run(input, 300));
}

TEST(ClapState, WritesThroughStreamsThatTakeLittleOrNothing) {
    ClapHost host({});
    PluginInstance plugin(host, kStereo);
    struct Sink {
        std::string bytes;
        // The most bytes taken in one call; 0 takes nothing and a negative number stands for a
        // stream error.
        std::int64_t perCall;
    };
    const auto save = [&](Sink& sink) {
        OutputStream stream{
            &sink, [](const OutputStream* s, const void* data, std::uint64_t size) -> std::int64_t {
                auto& to = *static_cast<Sink*>(s->ctx);
                if (to.perCall < 0)
                    return -1;
                // With perCall at 7, a write of 20 bytes goes through as 7, 7 and 6, provided the
                // plug-in goes on from the count returned here instead of assuming that everything
                // was taken.
                const auto count = std::min<std::uint64_t>(size, to.perCall);
                to.bytes.append(static_cast<const char*>(data), count);
                return std::int64_t(count);
            }};
        return plugin.extension<Clap::PluginState>(kExtState)->save(plugin.plugin(), &stream);
    };
    Sink small{"", 7};
    ASSERT_TRUE(save(small));
    // saveState() takes whatever it is offered in one go, so equal bytes show that nothing was
    // lost or repeated between the short writes.
    EXPECT_EQ(small.bytes, plugin.saveState());
    Sink failing{"", -1};
    EXPECT_FALSE(save(failing));
    // A stream that takes 0 bytes makes no progress, so the save has to give up with false rather
    // than try for ever.
    Sink full{"", 0};
    EXPECT_FALSE(save(full));
    EXPECT_FALSE(plugin.extension<Clap::PluginState>(kExtState)->save(plugin.plugin(), nullptr));
}

// Bytes that are no state of ours leave every value as it was.
struct RefusedStateCase {
    const char* name;
    // Handed to loadState() with its default read size, so the plug-in may get as much in one read
    // as it asks for.
    std::string bytes;
};

void PrintTo(const RefusedStateCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedState : public ::testing::TestWithParam<RefusedStateCase> {};

TEST_P(RefusedState, ChangesNothing) {
    ClapHost host({});
    PluginInstance plugin(host, kStereo);
    InputEventList events;
    addSettings(events);
    // Values away from the defaults come first; otherwise a refused load that reset the parameters
    // would leave the saved state looking the same.
    plugin.params().flush(plugin.plugin(), events.list(), nullptr);
    const std::string before = plugin.saveState();
    EXPECT_FALSE(plugin.loadState(GetParam().bytes));
    EXPECT_EQ(plugin.saveState(), before);
}

// The cases truncated_line, not_finite and too_large have the right first line, so their refusal
// must come from what follows it. In later_version only the number in that line is wrong.
INSTANTIATE_TEST_SUITE_P(
    Bytes, RefusedState,
    ::testing::Values(RefusedStateCase{"empty", ""},
                      RefusedStateCase{"truncated_magic", "Quavelle sta"},
                      RefusedStateCase{"truncated_line", "Quavelle state 1\nrate"},
                      RefusedStateCase{"foreign", "<?xml version=\"1.0\"?><plist/>"},
                      RefusedStateCase{"later_version", "Quavelle state 2\nrate=1\n"},
                      RefusedStateCase{"not_finite", "Quavelle state 1\nrate=nan\n"},
                      RefusedStateCase{"too_large",
                                       "Quavelle state 1\n" + std::string(70000, '#')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClapState, RefusesAStreamThatFails) {
    ClapHost host({});
    PluginInstance plugin(host, kStereo);
    // A read of -1 is an error, which must not be taken for the 0 that ends a stream. The lambda
    // uses no context, hence the null pointer.
    InputStream failing{
        nullptr, [](const InputStream*, void*, std::uint64_t) -> std::int64_t { return -1; }};
    const auto* state = plugin.extension<Clap::PluginState>(kExtState);
    EXPECT_FALSE(state->load(plugin.plugin(), &failing));
    EXPECT_FALSE(state->load(plugin.plugin(), nullptr));
}

// What a host may get wrong, each answered with false (an error for process, nothing for the
// calls that answer nothing), and the instance still working as before.
struct MisuseCase {
    const char* name;
    // Holds its own expectations and may leave the instance in whatever state it reached, with the
    // host's thread flags changed; the test body puts the flags back.
    std::function<void(PluginInstance&, ClapHost&)> misuse;
};

void PrintTo(const MisuseCase& c, std::ostream* os) {
    *os << c.name;
}

class HostMisuse : public ::testing::TestWithParam<MisuseCase> {};

// A block of stereo audio through the plug-in as set up, and its status.
ProcessStatus processBlock(PluginInstance& plugin, const InputEventList* events = nullptr) {
    const Channels input = signal(kStereo, 256);
    Channels output(2, std::vector<float>(256));
    return plugin.process(input, output, 0, 256, events);
}

// A process call with these buffers, and its status.
ProcessStatus processWith(PluginInstance& plugin, const std::function<void(Process&)>& change) {
    std::vector<float> left(64), right(64);
    float* channels[2] = {left.data(), right.data()};
    AudioBuffer buffer{channels, nullptr, 2, 0, 0};
    // The copy holds the same pointer, so input and output name the same two channels and the call
    // runs in place. Clearing data32[1] through one buffer clears it for the other as well.
    AudioBuffer outputBuffer = buffer;
    // Fits the stereo plug-in as it stands, with null event lists. It is built anew for each call,
    // so one change cannot carry over into the next.
    Process block{0, 64, nullptr, &buffer, &outputBuffer, 1, 1, nullptr, nullptr};
    change(block);
    return plugin.plugin()->process(plugin.plugin(), &block);
}

TEST_P(HostMisuse, IsAnsweredFalseAndHarmsNothing) {
    ClapHost host({});
    PluginInstance plugin(host, kStereo);
    ASSERT_TRUE(plugin.valid());
    GetParam().misuse(plugin, host);
    // The instance is whole: it still activates (or is active) and processes.
    host.mainThread = host.audioThread = true;
    // The results of these two calls are ignored because a case may have left the instance active
    // or processing, and then they rightly return false. The block that follows decides whether it
    // still works.
    plugin.activate();
    plugin.start();
    EXPECT_EQ(processBlock(plugin), kProcessTail);
}

const Plugin* p(PluginInstance& plugin) {
    return plugin.plugin();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostMisuse,
    ::testing::Values(
        MisuseCase{"init_twice", [](PluginInstance& plugin,
                                    ClapHost&) { EXPECT_FALSE(p(plugin)->init(p(plugin))); }},
        MisuseCase{"activate_twice",
                   [](PluginInstance& plugin, ClapHost&) {
                       EXPECT_TRUE(plugin.activate());
                       // The second call is refused without undoing the first, so the instance is
                       // still active when the test body takes over.
                       EXPECT_FALSE(plugin.activate());
                   }},
        MisuseCase{"activate_at_rates_the_engine_cannot_run",
                   [](PluginInstance& plugin, ClapHost&) {
                       // Besides zero, negative and non-finite rates, 1e9 is a positive, finite
                       // number that is merely too high, so a check for sign and finiteness alone
                       // would not pass.
                       for (double rate :
                            {0.0, -48000.0, kNaN, 1e9, std::numeric_limits<double>::infinity()})
                           EXPECT_FALSE(plugin.activate(rate)) << rate;
                       // A maximum of 0 frames and a minimum above the maximum (512 over 256) are
                       // refused even though the rate is fine.
                       EXPECT_FALSE(p(plugin)->activate(p(plugin), 48000, 1, 0));
                       EXPECT_FALSE(p(plugin)->activate(p(plugin), 48000, 512, 256));
                   }},
        MisuseCase{"process_before_activate",
                   [](PluginInstance& plugin, ClapHost&) {
                       EXPECT_EQ(processBlock(plugin), kProcessError);
                       EXPECT_FALSE(plugin.start());
                       // These three return nothing, so there is no answer to check; what counts
                       // is that the instance can still be activated and started afterwards.
                       p(plugin)->reset(p(plugin));
                       p(plugin)->stopProcessing(p(plugin));
                       p(plugin)->deactivate(p(plugin));
                   }},
        MisuseCase{"process_before_start",
                   [](PluginInstance& plugin, ClapHost&) {
                       ASSERT_TRUE(plugin.activate());
                       // Being active is not enough: process also needs startProcessing to have
                       // succeeded.
                       EXPECT_EQ(processBlock(plugin), kProcessError);
                   }},
        MisuseCase{"start_twice",
                   [](PluginInstance& plugin, ClapHost&) {
                       ASSERT_TRUE(plugin.activateAndStart());
                       EXPECT_FALSE(plugin.start());
                   }},
        MisuseCase{"deactivate_while_processing",
                   [](PluginInstance& plugin, ClapHost&) {
                       ASSERT_TRUE(plugin.activateAndStart());
                       // Must be ignored while processing is on, which the next block shows by
                       // still being rendered.
                       p(plugin)->deactivate(p(plugin));
                       EXPECT_EQ(processBlock(plugin), kProcessTail);
                   }},
        MisuseCase{"process_without_a_block_or_with_buffers_that_do_not_fit",
                   [](PluginInstance& plugin, ClapHost&) {
                       ASSERT_TRUE(plugin.activateAndStart());
                       EXPECT_EQ(p(plugin)->process(p(plugin), nullptr), kProcessError);
                       // The unchanged block is accepted first, so each error below comes from the
                       // one thing its change spoils.
                       EXPECT_EQ(processWith(plugin, [](Process&) {}), kProcessTail);
                       const std::function<void(Process&)> unfit[] = {
                           [](Process& b) { b.audioInputsCount = 0; },
                           [](Process& b) { b.audioOutputs = nullptr; },
                           [](Process& b) { b.audioOutputs->channelCount = 1; },
                           [](Process& b) { b.audioInputs = nullptr; },
                           [](Process& b) {
                               // The process struct points to its inputs as const. The buffer in
                               // processWith() is not const itself, so writing through the cast is
                               // allowed.
                               const_cast<AudioBuffer*>(b.audioInputs)->data32 = nullptr;
                           },
                           [](Process& b) { b.audioOutputs->data32[1] = nullptr; },
                       };
                       for (const auto& change : unfit)
                           EXPECT_EQ(processWith(plugin, change), kProcessError);
                   }},
        MisuseCase{"null_or_empty_event_lists",
                   [](PluginInstance& plugin, ClapHost&) {
                       ASSERT_TRUE(plugin.activateAndStart());
                       EXPECT_EQ(processWith(plugin,
                                             [](Process& b) {
                                                 b.inEvents = nullptr;
                                                 b.outEvents = nullptr;
                                             }),
                                 kProcessTail);
                       // A list that exists but has no functions to call: the plug-in has to look
                       // at the function pointers as well as the list pointer, and treats this as
                       // no events.
                       InputEvents broken{nullptr, nullptr, nullptr};
                       EXPECT_EQ(processWith(plugin, [&](Process& b) { b.inEvents = &broken; }),
                                 kProcessTail);
                       InputEventList empty;
                       EXPECT_EQ(processBlock(plugin, &empty), kProcessTail);
                   }},
        MisuseCase{"values_out_of_range_nan_unknown_or_malformed",
                   [](PluginInstance& plugin, ClapHost&) {
                       ASSERT_TRUE(plugin.activateAndStart());
                       InputEventList events;
                       // Values beyond the range are brought to its nearest end: 1e9 becomes 10
                       // and -5 becomes 0. NaN is dropped, which leaves the mix at 0.5, and 0.7 on
                       // the bypass switch counts as on and reads back as 1.
                       events.addValue(0, kParamRate, 1e9);
                       events.addValue(0, kParamDepth, -5);
                       events.addValue(0, kParamMix, kNaN);
                       events.addValue(0, kParamBypass, 0.7);
                       // Neither 8 nor kInvalidId names a parameter, so both events are skipped
                       // without spoiling the rest of the list.
                       events.addValue(0, 8, 0.3);
                       events.addValue(0, kInvalidId, 0.3);
                       ParamValueEvent foreign{};
                       // The type matches a parameter value but the event space is 1 instead of
                       // the core space, so the event must not be read as one.
                       foreign.header = {sizeof foreign, 0, 1, kEventParamValue, 0};
                       foreign.paramId = kParamSpread;
                       foreign.value = 0.1;
                       events.addRaw(foreign);
                       ParamValueEvent shortened = foreign;
                       // In the core space this time, but with a size of 16 bytes, which is the
                       // header alone. The plug-in may not read an ID or a value from beyond that
                       // size.
                       shortened.header = {16, 0, kCoreEventSpace, kEventParamValue, 0};
                       events.addRaw(shortened);
                       EXPECT_EQ(processBlock(plugin, &events), kProcessTail);
                       EXPECT_FLOAT_EQ(plugin.value(kParamRate), 10);
                       EXPECT_FLOAT_EQ(plugin.value(kParamDepth), 0);
                       EXPECT_FLOAT_EQ(plugin.value(kParamMix), 0.5);
                       EXPECT_FLOAT_EQ(plugin.value(kParamBypass), 1);
                       // Both malformed events carried 0.1 for the spread, so 0.5 shows that
                       // neither was applied.
                       EXPECT_FLOAT_EQ(plugin.value(kParamSpread), 0.5);
                       double value = 0;
                       EXPECT_FALSE(plugin.params().getValue(p(plugin), 8, &value));
                       // A known ID with nowhere to write the value is refused too. The calls
                       // after it try the index just past the bypass, and a null text buffer of
                       // size 0.
                       EXPECT_FALSE(plugin.params().getValue(p(plugin), kParamRate, nullptr));
                       Clap::ParamInfo info{};
                       EXPECT_FALSE(plugin.params().getInfo(p(plugin), kParamCount + 1, &info));
                       EXPECT_FALSE(
                           plugin.params().valueToText(p(plugin), kParamRate, kNaN, nullptr, 0));
                   }},
        MisuseCase{"unknown_extension",
                   [](PluginInstance& plugin, ClapHost&) {
                       // The first is an extension CLAP defines but this plug-in does not offer,
                       // the second a made-up name; a null name gets the same answer.
                       EXPECT_EQ(p(plugin)->getExtension(p(plugin), "clap.note-ports"), nullptr);
                       EXPECT_EQ(p(plugin)->getExtension(p(plugin), "com.example.nothing"),
                                 nullptr);
                       EXPECT_EQ(p(plugin)->getExtension(p(plugin), nullptr), nullptr);
                   }},
        MisuseCase{"main_thread_calls_from_another_thread",
                   [](PluginInstance& plugin, ClapHost& host) {
                       host.mainThread = false;
                       EXPECT_FALSE(plugin.activate());
                       EXPECT_EQ(plugin.params().count(p(plugin)), 0u);
                       double value = 0;
                       EXPECT_FALSE(plugin.params().getValue(p(plugin), kParamRate, &value));
                       // The empty string comes from saveState() turning a refused save into no
                       // bytes.
                       EXPECT_EQ(plugin.saveState(), "");
                       // The text is a well-formed state, so only the thread can be the reason for
                       // the refusal. Had it been loaded, the rate would read 2 at the end instead
                       // of 1.
                       EXPECT_FALSE(plugin.loadState("Quavelle state 1\nrate=2\n"));
                       AudioPortInfo port{};
                       // Looking up an extension works from any thread in CLAP; it is the calls
                       // made through it that must be refused.
                       const auto* ports = plugin.extension<PluginAudioPorts>(kExtAudioPorts);
                       EXPECT_FALSE(ports->get(p(plugin), 0, true, &port));
                       const auto* gui = plugin.extension<PluginGui>(kExtGui);
                       EXPECT_FALSE(gui->create(p(plugin), kWindowApiX11, false));
                       // Needed before reading the rate, because getValue is refused as well while
                       // the flag is false.
                       host.mainThread = true;
                       EXPECT_FLOAT_EQ(plugin.value(kParamRate), 1);
                   }},
        MisuseCase{"audio_thread_calls_from_another_thread",
                   [](PluginInstance& plugin, ClapHost& host) {
                       ASSERT_TRUE(plugin.activate());
                       host.audioThread = false;
                       EXPECT_FALSE(plugin.start());
                       host.audioThread = true;
                       // Started properly in between, so that the error from the next block is due
                       // to the thread and not to a plug-in that was never started.
                       ASSERT_TRUE(plugin.start());
                       host.audioThread = false;
                       EXPECT_EQ(processBlock(plugin), kProcessError);
                       // Returns nothing to check. Whether or not the plug-in is still processing
                       // afterwards, the start() in the test body leaves it ready for a block.
                       p(plugin)->stopProcessing(p(plugin));
                       host.audioThread = true;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the host's thread-check, the thread that created the plug-in is its main thread.
TEST(ClapThreads, WithoutTheHostsCheckTheCreatingThreadIsMain) {
    ClapHost host({.threadCheck = false});
    PluginInstance plugin(host, kStereo);
    // Both start at values the checks below would reject, so the test cannot pass without the
    // other thread having run its calls.
    std::uint32_t count = 99;
    bool saved = true;
    std::thread other([&] {
        count = plugin.params().count(plugin.plugin());
        saved = !plugin.saveState().empty();
    });
    // The join has to come before the checks: it makes the thread's writes to count and saved
    // visible here without a race.
    other.join();
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(saved);
    // The same call from the creating thread gets the full count, so the 0 above was due to the
    // thread and not to the absence of a thread check.
    EXPECT_EQ(plugin.params().count(plugin.plugin()), kParamCount + 1);
}

} // namespace
} // namespace Quavelle::Test
