// The core every format we own wraps: its values, its state and its audio.
#include "formats/PluginCore.h"

#include "dsp/EngineParameters.h"
#include "tests/support/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Quavelle::Test {
namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kFrames = 4096;

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns one. A failed prepare is recorded and the core is still handed back.
std::unique_ptr<PluginCore> preparedCore(const PluginVariant& variant = kVariants[0]) {
    auto core = PluginCore::create(variant);
    EXPECT_TRUE(core && core->prepare(kRate));
    return core;
}

// Input and output buffers for one run. The channels are built from different arguments, so
// swapped or duplicated channels show, and the arguments are fixed because tests compare runs made
// with separate Audio objects.
struct Audio {
    std::vector<float> left = partialsWithNoise(kFrames, {{0.5, 220.0 / kRate, 0}}, 0.05, 1);
    std::vector<float> right = partialsWithNoise(kFrames, {{0.5, 330.0 / kRate, 1}}, 0.05, 2);
    std::vector<float> outLeft = std::vector<float>(kFrames);
    std::vector<float> outRight = std::vector<float>(kFrames);
};

// The core's audio in blocks of `block` frames.
void processInBlocks(PluginCore& core, Audio& audio, std::uint32_t block) {
    for (std::uint32_t done = 0; done < kFrames; done += block) {
        const float* inputs[] = {audio.left.data() + done, audio.right.data() + done};
        float* outputs[] = {audio.outLeft.data() + done, audio.outRight.data() + done};
        // The last block is shortened when `block` does not divide kFrames: with 137, 29 blocks
        // cover 3973 frames and the last holds 123.
        core.process(inputs, outputs, std::min(block, kFrames - done));
    }
}

// Pins both ends of the accepted range, 1 and 768000 inclusive, with refused values just outside
// them. NaN needs its own case because every ordered comparison with it is false.
TEST(PluginCore, PreparesOnlyForARateTheEngineRuns) {
    for (const double rate : {1.0, 44100.0, 768000.0})
        EXPECT_TRUE(PluginCore::create(kVariants[0])->prepare(rate)) << rate;
    for (const double rate :
         {0.0, 0.5, -48000.0, 768001.0, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity()}) {
        // A new core for each rate, so prepared() cannot be true from an earlier success.
        const auto core = PluginCore::create(kVariants[0]);
        EXPECT_FALSE(core->prepare(rate)) << rate;
        EXPECT_FALSE(core->prepared());
    }
}

// setValue returns true when it could adjust the number to the parameter: 40 becomes the maximum
// rate, 0.7 and 0.2 become 1 and 0 on the switches. NaN and an unknown id return false, leaving
// the old value in place and reading as 0 respectively.
TEST(PluginCore, SetValueConformsOrRefuses) {
    const auto core = PluginCore::create(kVariants[0]);
    EXPECT_TRUE(core->setValue(kParamRate, 40.0));
    EXPECT_EQ(core->value(kParamRate), kParamInfos[kParamRate].max);
    EXPECT_TRUE(core->setValue(kParamAdvanced, 0.7));
    EXPECT_EQ(core->value(kParamAdvanced), 1.0f);
    EXPECT_TRUE(core->setValue(kParamBypass, 0.2));
    EXPECT_EQ(core->value(kParamBypass), 0.0f);
    EXPECT_FALSE(core->setValue(kParamMix, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(core->value(kParamMix), kParamInfos[kParamMix].defaultValue);
    EXPECT_FALSE(core->setValue(kCoreValueCount, 0.5));
    EXPECT_EQ(core->value(kCoreValueCount), 0.0f);
}

TEST(PluginCore, StateCarriesEveryValueAndARefusedOneChangesNone) {
    const auto saved = PluginCore::create(kVariants[0]);
    saved->setValue(kParamRate, 4.0);
    saved->setValue(kParamSpread, 0.9);
    saved->setValue(kParamBypass, 1.0);
    // Opened in the other variant on purpose: a state is not tied to the variant that saved it.
    const auto opened = PluginCore::create(kVariants[1]);
    ASSERT_TRUE(opened->loadState(saved->saveState()));
    EXPECT_EQ(opened->values(), saved->values());

    const CoreValues before = opened->values();
    // The valid rate=2 comes before the bad line, so a decoder that applied lines as it read them
    // would leave the rate at 2 instead of 4 and fail the next check.
    EXPECT_FALSE(opened->loadState("Quavelle state 1\nrate=2\nmix=oops\n"));
    EXPECT_EQ(opened->values(), before);
}

// Both variants sound as the engine does when driven with the same values; the block size
// changes nothing.
TEST(PluginCore, SoundsAsTheEngineInAnyBlocks) {
    for (const PluginVariant& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        QuavelleDSP engine;
        engine.setSampleRate(kRate);
        const float settings[kParamCount] = {2.0f, 0.8f, 0.3f, 0.6f, 0.9f, 0.25f, 0.0f};
        for (std::uint32_t id = 0; id < kParamCount; ++id)
            storeEngineParameter(engine, id, settings[id]);
        // The reference engine has all its settings before its first frame. The core below is
        // prepared first and given its values afterwards, yet must produce the same samples from
        // frame 0.
        engine.updateParameters();
        engine.clearState();
        // Reference output in one call. A variant with one input is compared with the engine's
        // mono call on the left channel, although processInBlocks still passes the core two input
        // pointers.
        Audio expected;
        if (variant.audioInputs == 1)
            engine.process(expected.left.data(), expected.outLeft.data(), expected.outRight.data(),
                           int(kFrames));
        else
            engine.processStereo(expected.left.data(), expected.right.data(),
                                 expected.outLeft.data(), expected.outRight.data(), int(kFrames));

        // One call for everything, one frame at a time, and a size that does not divide kFrames,
        // so state carried between calls is exercised at many offsets.
        for (const std::uint32_t block : {kFrames, 1u, 137u}) {
            const auto core = preparedCore(variant);
            for (std::uint32_t id = 0; id < kParamCount; ++id)
                core->setValue(id, settings[id]);
            Audio audio;
            processInBlocks(*core, audio, block);
            // Exact equality with no tolerance: a rounding difference between block sizes is a
            // failure too.
            EXPECT_EQ(audio.outLeft, expected.outLeft) << block;
            EXPECT_EQ(audio.outRight, expected.outRight) << block;
        }
    }
}

// The bypass value is the engine's crossfade: the input itself once it has run its course,
// and back from it the chorus fades in from a cleared start.
TEST(PluginCore, BypassPassesTheInputAfterItsFade) {
    const auto core = preparedCore();
    Audio audio;
    processInBlocks(*core, audio, 256);
    core->setValue(kParamBypass, 1.0);
    processInBlocks(*core, audio, 256);
    // First frame that must equal the input. The product is cut to a whole number, and the added
    // one covers a fraction lost there; 480.5 frames would give 481.
    const auto fade = static_cast<std::ptrdiff_t>(kRate * kBypassFadeSeconds) + 1;
    // The first frame after the switch must still differ from the input, which shows that the
    // change is a fade and not a cut.
    EXPECT_NE(audio.outLeft[0], audio.left[0]);
    EXPECT_TRUE(
        std::equal(audio.outLeft.begin() + fade, audio.outLeft.end(), audio.left.begin() + fade));
    EXPECT_TRUE(std::equal(audio.outRight.begin() + fade, audio.outRight.end(),
                           audio.right.begin() + fade));

    core->setValue(kParamBypass, 0.0);
    processInBlocks(*core, audio, 256);
    EXPECT_NE(audio.outLeft, audio.left);
    // ASSERT stops at the first bad sample instead of reporting thousands.
    for (const float sample : audio.outLeft)
        ASSERT_TRUE(std::isfinite(sample));
}

TEST(PluginCore, ProcessBeforePrepareLeavesTheBuffersAlone) {
    const auto core = PluginCore::create(kVariants[0]);
    Audio audio;
    // A fill of 0.25 tells an untouched buffer from one that was cleared to silence.
    audio.outLeft.assign(kFrames, 0.25f);
    processInBlocks(*core, audio, 512);
    EXPECT_EQ(audio.outLeft, std::vector<float>(kFrames, 0.25f));
}

} // namespace
} // namespace Quavelle::Test
