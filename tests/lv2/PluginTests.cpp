// The DSP binary of the built bundle, opened as an LV2 host opens it: both plug-ins against the
// engine they wrap, bit for bit, and what a host can get wrong.

#include "LV2Library.h"
#include "dsp/EngineParameters.h"
#include "dsp/QuavelleDSP.h"
#include "lv2/LV2Identity.h"
#include "lv2/PortLayout.h"
#include "params/ParamInfo.h"
#include "tests/au/TestSignal.h"

#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

using LV2::PluginVariant;

constexpr double kRate = 48000;
// A quarter of a second at kRate. Blocks of 37, 256 and 512 do not divide it, so those runs end in
// a shorter block.
constexpr std::size_t kFrames = 12000;

// nullptr when the binary lacks the entry point, and also when the entry point has no plug-in at
// that index.
const LV2_Descriptor* descriptorAt(const LV2Library& library, std::uint32_t index) {
    const auto entry = reinterpret_cast<LV2_Descriptor_Function>(library.symbol("lv2_descriptor"));
    return entry != nullptr ? entry(index) : nullptr;
}

// Opened on first use and shared by every test. It stays loaded until the program exits, so
// descriptors taken from it remain valid in any Instance.
const LV2Library& dspLibrary() {
    static const LV2Library library(std::string(QUAVELLE_LV2_BUNDLE_DIR) + "/" + LV2::kDSPBinary);
    return library;
}

// One instance with its ports connected to buffers of its own; the controls start at the
// table's defaults, enabled.
class Instance {
public:
    // variant and variantIndex must mean the same plug-in: the first gives the channel counts and
    // port numbers, the second picks the descriptor. The descriptor is used without a check, so it
    // has to exist. When instantiation fails the object is left without a handle, and valid() must
    // be asked before anything is run.
    Instance(const PluginVariant& variant, std::uint32_t variantIndex, double rate = kRate)
        : variant_(variant), descriptor_(descriptorAt(dspLibrary(), variantIndex)) {
        for (std::uint32_t id = 0; id < kParamCount; ++id)
            controls_[id] = kParamInfos[id].defaultValue;
        handle_ = descriptor_->instantiate(descriptor_, rate, "", nullptr);
        if (handle_ == nullptr)
            return;
        // A control's port index is its parameter id, so the ids serve directly as port numbers.
        // Audio ports are not connected here; that happens for each block.
        for (std::uint32_t id = 0; id < kParamCount; ++id)
            descriptor_->connect_port(handle_, id, &controls_[id]);
        descriptor_->connect_port(handle_, LV2::kEnabledPort, &enabled_);
        descriptor_->activate(handle_);
    }
    ~Instance() {
        if (handle_ != nullptr)
            descriptor_->cleanup(handle_);
    }

    bool valid() const { return handle_ != nullptr; }
    // A reference to the float the port was connected to by the constructor. Writing through it is
    // enough for the next run to see the new value, unless the test has connected that port
    // elsewhere.
    float& control(std::uint32_t id) { return controls_[id]; }
    float& enabled() { return enabled_; }
    void connect(std::uint32_t port, void* data) { descriptor_->connect_port(handle_, port, data); }
    void run(std::size_t frames) { descriptor_->run(handle_, std::uint32_t(frames)); }

    // Runs `input` through in blocks of `block` frames, with inputs and outputs separate or
    // the same buffers; outputs are stereo.
    Channels process(const Channels& input, std::size_t block, bool inPlace) {
        Channels output(LV2::kAudioOutputs, std::vector<float>(input[0].size()));
        for (std::size_t start = 0; start < input[0].size(); start += block) {
            // The last block takes what is left: 12000 frames in blocks of 256 end with one of
            // 224.
            const std::size_t count = std::min(block, input[0].size() - start);
            runBlock(input, output, start, count, inPlace);
        }
        return output;
    }

    // Copies frames start to start + count - 1 into fresh buffers, connects the audio ports to
    // them, runs once and copies the result to the same place in output. The buffers end with the
    // call while the ports still point at them, so the audio ports must be connected anew before
    // any later run that has frames.
    void runBlock(const Channels& input, Channels& output, std::size_t start, std::size_t count,
                  bool inPlace) {
        std::array<std::vector<float>, 2> in;
        for (std::uint32_t c = 0; c < variant_.audioInputs; ++c) {
            // A copy, because an in-place run overwrites its input buffer and the caller's signal
            // has to stay intact for the next comparison.
            in[c].assign(input[c].begin() + long(start), input[c].begin() + long(start + count));
            connect(LV2::kFirstAudioInputPort + c, in[c].data());
        }
        std::array<std::vector<float>, 2> out{std::vector<float>(count), std::vector<float>(count)};
        for (std::uint32_t c = 0; c < LV2::kAudioOutputs; ++c) {
            // In place: each output shares the buffer of the input of its channel, where there
            // is one.
            float* target = inPlace && c < variant_.audioInputs ? in[c].data() : out[c].data();
            connect(LV2::firstAudioOutputPort(variant_) + c, target);
        }
        descriptor_->run(handle_, std::uint32_t(count));
        // Reads from the buffer each output was connected to. For the mono plug-in in place,
        // output 0 is found in in[0] and output 1 in out[1].
        for (std::uint32_t c = 0; c < LV2::kAudioOutputs; ++c) {
            const float* result =
                inPlace && c < variant_.audioInputs ? in[c].data() : out[c].data();
            std::copy_n(result, count, output[c].begin() + long(start));
        }
    }

private:
    // Held by reference, so it must outlive the object; the fixture hands out elements of
    // LV2::kVariants.
    const PluginVariant& variant_;
    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_ = nullptr;
    // The plug-in is given the addresses of these floats and of enabled_, so an Instance has to
    // stay where it was constructed.
    std::array<float, kParamCount> controls_{};
    float enabled_ = 1;
};

// The engine prepared as the component prepares it, given the same controls.
Channels engineOutput(const Channels& input, const std::array<float, kParamCount>& controls) {
    auto engine = std::make_unique<QuavelleDSP>();
    engine->setSampleRate(kRate);
    engine->clearState();
    // All the values are stored first and then taken over by one updateParameters() call, before
    // the first frame is processed.
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        storeEngineParameter(*engine, id, controls[id]);
    engine->updateParameters();
    Channels output(2, std::vector<float>(input[0].size()));
    // One input channel selects the mono call, anything else the stereo one. The whole signal goes
    // through in a single call of kFrames, so input must hold that many frames, and block-wise
    // plug-in output is compared with an unbroken engine run.
    if (input.size() == 1)
        engine->process(input[0].data(), output[0].data(), output[1].data(), int(kFrames));
    else
        engine->processStereo(input[0].data(), input[1].data(), output[0].data(), output[1].data(),
                              int(kFrames));
    return output;
}

// What the engine is given to match an Instance whose controls were left alone.
std::array<float, kParamCount> defaults() {
    std::array<float, kParamCount> values{};
    for (std::uint32_t id = 0; id < kParamCount; ++id)
        values[id] = kParamInfos[id].defaultValue;
    return values;
}

// Values in order of parameter id. Any parameter after the seventh would be 0, not its default.
std::array<float, kParamCount> settings() {
    return {2.5f, 0.8f, 0.3f, 0.7f, 0.9f, 0.35f, 1.0f};
}

// The index selects both the LV2::kVariants entry and the descriptor in the binary, so the two
// must be in the same order.
struct Variant {
    std::uint32_t index;
    const char* name;
};

// Found by GoogleTest through the argument's namespace, so that failures show the name instead of
// the raw bytes of the struct.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

// Runs each test once per plug-in. The signal has as many channels as the plug-in has inputs, and
// that count in turn decides whether the helpers run the engine in mono or stereo.
class BothPlugins : public ::testing::TestWithParam<Variant> {
protected:
    const PluginVariant& variant() const { return LV2::kVariants[GetParam().index]; }
    Channels signal() const { return testSignal(variant().audioInputs, kFrames); }
};

TEST_P(BothPlugins, DescriptorCarriesTheGeneratedURI) {
    const LV2_Descriptor* descriptor = descriptorAt(dspLibrary(), GetParam().index);
    ASSERT_NE(descriptor, nullptr) << dspLibrary().error();
    EXPECT_EQ(std::string(descriptor->URI), LV2::pluginURI(variant()));
}

// Any block length, one frame included, in place or not: the engine's output, bit for bit.
TEST_P(BothPlugins, EqualsTheEngineForEveryBlockLength) {
    const Channels input = signal();
    const Channels expected = engineOutput(input, settings());
    for (const std::size_t block :
         {std::size_t(1), std::size_t(37), std::size_t(256), std::size_t(1000), kFrames}) {
        for (const bool inPlace : {false, true}) {
            // A new instance for every combination, so that no state from the previous run reaches
            // this one.
            Instance instance(variant(), GetParam().index);
            ASSERT_TRUE(instance.valid());
            for (std::uint32_t id = 0; id < kParamCount; ++id)
                instance.control(id) = settings()[id];
            // Vector equality without tolerance: one sample off by the smallest step fails, and so
            // does a NaN on either side.
            EXPECT_EQ(instance.process(input, block, inPlace), expected)
                << "block " << block << (inPlace ? " in place" : "");
        }
    }
}

// A control set between two runs takes effect from the next run on, as the component's
// parameter storage does at a slice boundary.
// Also where the host connects every port again before each run, to the places it had (as
// some hosts do every cycle).
TEST_P(BothPlugins, ReadsTheControlsEveryRun) {
    const Channels input = signal();
    const std::size_t half = kFrames / 2;
    for (const bool reconnects : {false, true})
        for (const std::uint32_t changed : {kParamRate, kParamMix, kParamFeedback, kParamRandom}) {
            Instance instance(variant(), GetParam().index);
            Channels output(2, std::vector<float>(kFrames));
            // The first 6000 frames run at the defaults. Only then is one control raised to its
            // maximum, without a new activation in between.
            instance.runBlock(input, output, 0, half, false);
            instance.control(changed) = kParamInfos[changed].max;
            // Connecting a port to the address it already has must make no difference, so both
            // passes are held to the same expected output.
            if (reconnects) {
                for (std::uint32_t id = 0; id < kParamCount; ++id)
                    instance.connect(id, &instance.control(id));
                instance.connect(LV2::kEnabledPort, &instance.enabled());
            }
            instance.runBlock(input, output, half, kFrames - half, false);

            auto engine = std::make_unique<QuavelleDSP>();
            engine->setSampleRate(kRate);
            engine->clearState();
            Channels expected(2, std::vector<float>(kFrames));
            for (const auto& [start, count] :
                 {std::pair{std::size_t(0), half}, std::pair{half, kFrames - half}}) {
                // Mirrors the two runs: at start 0 every parameter has its default, at start 6000
                // the changed one has its maximum and the others are stored again as they were.
                for (std::uint32_t id = 0; id < kParamCount; ++id)
                    storeEngineParameter(*engine, id,
                                         start > 0 && id == changed ? kParamInfos[id].max
                                                                    : kParamInfos[id].defaultValue);
                engine->updateParameters();
                if (input.size() == 1)
                    engine->process(&input[0][start], &expected[0][start], &expected[1][start],
                                    int(count));
                else
                    engine->processStereo(&input[0][start], &input[1][start], &expected[0][start],
                                          &expected[1][start], int(count));
            }
            EXPECT_EQ(output, expected)
                << kParamInfos[changed].identifier << ", reconnected " << reconnects;
        }
}

// A control the host connects only after a run is read from then on, whatever the value it
// holds (here 0, as an unconnected control's last reading would be).
TEST_P(BothPlugins, ReadsAControlConnectedAfterARun) {
    const Channels input = signal();
    Instance instance(variant(), GetParam().index);
    // Undoes the connection made by the constructor.
    instance.connect(kParamDepth, nullptr);
    // Gives the plug-in a run with the control missing. It has to be of zero frames, since no
    // audio port is connected yet.
    instance.run(0);
    float depth = 0.0f;
    instance.connect(kParamDepth, &depth);
    // The engine has this depth from its first frame, so the outputs agree only if the earlier run
    // left nothing behind that can be heard.
    std::array<float, kParamCount> expected = defaults();
    expected[kParamDepth] = depth;
    EXPECT_EQ(instance.process(input, 256, false), engineOutput(input, expected));
}

TEST_P(BothPlugins, RunsZeroFramesWithoutTouchingAnything) {
    Instance instance(variant(), GetParam().index);
    Channels input = signal();
    // 7 marks samples that nothing has written.
    Channels output(2, std::vector<float>(kFrames, 7.0f));
    instance.runBlock(input, output, 0, 0, false);
    EXPECT_EQ(output[0][0], 7.0f);
    // And the engine is where it was: the rest of the run is the engine's output.
    EXPECT_EQ(instance.process(input, 512, false), engineOutput(input, defaults()));
}

// Frames start .. start + count - 1 of the input through the engine, as the plug-in of the
// input's channel count runs it.
void engineRun(QuavelleDSP& engine, const Channels& input, Channels& output, std::size_t start,
               std::size_t count) {
    // Sets no parameters: the engine runs with whatever the caller has stored, including its
    // bypassed flag. Offsets apply to input and output alike, so successive calls fill one
    // continuous signal.
    if (input.size() == 1)
        engine.process(&input[0][start], &output[0][start], &output[1][start], int(count));
    else
        engine.processStereo(&input[0][start], &input[1][start], &output[0][start],
                             &output[1][start], int(count));
}

// The enabled port is the engine's bypass with its crossfade: bit for bit the engine switched at
// the same frames, and once the fade is over the dry input exactly.
TEST_P(BothPlugins, BypassIsTheEnginesCrossfade) {
    const Channels input = signal();
    const std::size_t third = kFrames / 3;
    // Start and length of each part: 0 and 4000, 4000 and 4000, 8000 and 4000. The last length is
    // the remainder, so the parts cover kFrames even if it is not divisible by three.
    const std::size_t parts[][2] = {{0, third}, {third, third}, {2 * third, kFrames - 2 * third}};
    Instance instance(variant(), GetParam().index);
    auto engine = std::make_unique<QuavelleDSP>();
    // No parameters are stored in this engine, so the comparison relies on a fresh engine sounding
    // the same as one given the table's defaults, which the instance uses.
    engine->setSampleRate(kRate);
    engine->clearState();
    Channels output(2, std::vector<float>(kFrames));
    Channels expected(2, std::vector<float>(kFrames));
    for (int part = 0; part < 3; ++part) {
        const auto [start, count] = parts[part];
        // The port has the opposite sense of the engine's flag: in the middle part enabled is 0
        // and bypassed is true.
        instance.enabled() = part == 1 ? 0.0f : 1.0f;
        instance.runBlock(input, output, start, count, false);
        engine->bypassed = part == 1;
        engineRun(*engine, input, expected, start, count);
    }
    EXPECT_EQ(output, expected);
    // The fade's length in frames. It must be shorter than the middle part of 4000 frames, or no
    // fully bypassed stretch is left to compare.
    const auto fade = static_cast<std::size_t>(kRate * kBypassFadeSeconds);
    for (std::uint32_t c = 0; c < 2; ++c) {
        // The mono plug-in has one input, which both outputs must carry when bypassed.
        const auto& dry = input[variant().audioInputs == 1 ? 0 : c];
        EXPECT_TRUE(std::equal(output[c].begin() + long(third + fade),
                               output[c].begin() + long(2 * third),
                               dry.begin() + long(third + fade)))
            << "channel " << c;
    }
}

// Outputs on the inputs' buffers, every way the format allows: the same output as separate
// buffers, processing and bypassed alike.
struct Aliasing {
    const char* name;
    // For each output, the input whose buffer it shares, or -1.
    int outputOn[2];
};

// For example, {1, -1} writes the left output over the right input's buffer and gives the right
// output a buffer of its own.
const Aliasing kStereoAliasings[] = {
    {"inPlace", {0, 1}},      {"crossed", {1, 0}},     {"leftOnRight", {1, -1}},
    {"rightOnLeft", {-1, 0}}, {"bothOnLeft", {0, -1}},
};
const Aliasing kMonoAliasings[] = {{"leftOnInput", {0, -1}}, {"rightOnInput", {-1, 0}}};

TEST_P(BothPlugins, AliasedBuffersGiveTheOutputOfSeparateOnes) {
    const Channels input = signal();
    // The reference keeps the chosen temporary vector alive to the end of the test.
    const auto& table =
        variant().audioInputs == 1
            ? std::vector<Aliasing>(std::begin(kMonoAliasings), std::end(kMonoAliasings))
            : std::vector<Aliasing>(std::begin(kStereoAliasings), std::end(kStereoAliasings));
    for (const float enabled : {1.0f, 0.0f}) {
        Instance separate(variant(), GetParam().index);
        separate.enabled() = enabled;
        // The reference comes from the plug-in itself with separate buffers, in the same blocks of
        // 512, so sharing is the only difference between the two outputs.
        const Channels expected = separate.process(input, 512, false);
        for (const Aliasing& a : table) {
            Instance aliased(variant(), GetParam().index);
            aliased.enabled() = enabled;
            Channels output(2, std::vector<float>(kFrames));
            for (std::size_t start = 0; start < kFrames; start += 512) {
                const std::size_t count = std::min<std::size_t>(512, kFrames - start);
                std::array<std::vector<float>, 2> in;
                for (std::uint32_t c = 0; c < variant().audioInputs; ++c) {
                    in[c].assign(input[c].begin() + long(start),
                                 input[c].begin() + long(start + count));
                    aliased.connect(LV2::kFirstAudioInputPort + c, in[c].data());
                }
                std::array<std::vector<float>, 2> out{std::vector<float>(count),
                                                      std::vector<float>(count)};
                float* target[2];
                for (std::uint32_t c = 0; c < 2; ++c) {
                    // An index from 0 up takes that input's buffer, already filled for this block;
                    // -1 takes the output's own.
                    target[c] =
                        a.outputOn[c] >= 0 ? in[std::size_t(a.outputOn[c])].data() : out[c].data();
                    aliased.connect(LV2::firstAudioOutputPort(variant()) + c, target[c]);
                }
                aliased.run(count);
                // Copied only after the run and from target, since a shared output never reaches
                // out[c].
                for (std::uint32_t c = 0; c < 2; ++c)
                    std::copy_n(target[c], count, output[c].begin() + long(start));
            }
            EXPECT_EQ(output, expected) << a.name << (enabled > 0.5f ? "" : ", bypassed");
        }
    }
}

TEST_P(BothPlugins, IgnoresUnknownPortIndices) {
    const Channels input = signal();
    Instance instance(variant(), GetParam().index);
    float stray[16] = {};
    // portCount is the first index past the last port. The largest value would wrap to 0 in an
    // index check that adds 1 to it.
    for (const std::uint32_t port :
         {LV2::portCount(variant()), LV2::portCount(variant()) + 1, std::uint32_t(1000),
          std::numeric_limits<std::uint32_t>::max()})
        instance.connect(port, stray);
    // A control wrongly tied to stray would read 0 in place of its default, which shows here if it
    // alters the sound; a write into stray shows in the loop below.
    EXPECT_EQ(instance.process(input, 256, false), engineOutput(input, defaults()));
    for (const float sample : stray)
        EXPECT_EQ(sample, 0.0f);
}

TEST_P(BothPlugins, RefusesSampleRatesItCannotServe) {
    const LV2_Descriptor* descriptor = descriptorAt(dspLibrary(), GetParam().index);
    // 0.999 lies just under 1.0, which is accepted below. NaN compares false with everything, so a
    // plain "less than" check would not reject it.
    for (const double rate :
         {0.0, 5e-324, 1e-300, 0.999, -48000.0, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity(), 1e9}) {
        EXPECT_EQ(descriptor->instantiate(descriptor, rate, "", nullptr), nullptr) << rate;
    }
    for (const double rate : {1.0, 8000.0, 44100.0, 192000.0}) {
        LV2_Handle handle = descriptor->instantiate(descriptor, rate, "", nullptr);
        EXPECT_NE(handle, nullptr) << rate;
        // These handles were never activated, so cleanup is all they need.
        if (handle != nullptr)
            descriptor->cleanup(handle);
    }
}

// Whatever a host writes into a control, the output stays finite and bounded.
TEST_P(BothPlugins, SurvivesNaNAndHugeControlValues) {
    const Channels input = signal();
    // About 18 dB above a full scale of 1: room for loud but sound output, while a runaway signal
    // is caught.
    constexpr float kBound = 8.0f;
    // One control at a time holds the bad value and the rest keep their defaults, so a failure
    // points to a single parameter.
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        for (const float value : {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(), 1e30f, -1e30f}) {
            Instance instance(variant(), GetParam().index);
            instance.control(id) = value;
            const Channels output = instance.process(input, 512, false);
            // Gathered into one flag, so a bad run gives one message instead of one for each
            // sample.
            bool bounded = true;
            for (const auto& channel : output)
                for (const float sample : channel)
                    bounded = bounded && std::isfinite(sample) && std::fabs(sample) <= kBound;
            EXPECT_TRUE(bounded) << kParamInfos[id].identifier << " = " << value;
        }
    }
}

// The indices must follow the order of LV2::kVariants. The names become the ends of the test
// names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plugins, BothPlugins,
                         ::testing::Values(Variant{0, "stereo"}, Variant{1, "mono"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host counts up from 0 until it gets nullptr, so index 2 has to end the list, and an index far
// beyond must give the same answer.
TEST(Descriptors, EndAfterTheTwoPlugins) {
    EXPECT_EQ(descriptorAt(dspLibrary(), 2), nullptr);
    EXPECT_EQ(descriptorAt(dspLibrary(), 1000), nullptr);
}

} // namespace
} // namespace Quavelle::Test
