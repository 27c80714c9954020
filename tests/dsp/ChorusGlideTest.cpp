// Changes while audio runs: the glides and the bypass crossfade keep every automation step
// from clicking, and values set before the first block, after a reset or a new rate apply at
// once.
#include "ChorusTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// A sustained chord, the same on both sides but for a little phase.
std::vector<float> chord(int frames, int channel) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    const double notes[] = {220.0, 277.18, 329.63};
    for (int i = 0; i < frames; ++i) {
        double x = 0.0;
        for (const double f : notes)
            x += 0.15 * std::sin(2.0 * std::numbers::pi * f * i / kRate + 0.3 * channel);
        out[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return out;
}

float largestStep(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float largest = 0.0f;
    for (std::size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
    return largest;
}

// A change made between two blocks, and undone a while later.
struct Change {
    const char* name;
    void (*make)(QuavelleDSP&);
    void (*undo)(QuavelleDSP&);
};

void setParams(QuavelleDSP& dsp, void (*edit)(Params&)) {
    Params p;
    edit(p);
    applyParams(dsp, p);
}

const Change kChanges[] = {
    {"mix", [](QuavelleDSP& d) { d.mix = 1.0f; }, [](QuavelleDSP& d) { d.mix = 0.5f; }},
    {"spread", [](QuavelleDSP& d) { d.spread = 1.0f; }, [](QuavelleDSP& d) { d.spread = 0.0f; }},
    {"feedback", [](QuavelleDSP& d) { d.feedback = 0.5f; },
     [](QuavelleDSP& d) { d.feedback = 0.0f; }},
    {"depth", [](QuavelleDSP& d) { setParams(d, [](Params& p) { p.depth = 1.0f; }); },
     [](QuavelleDSP& d) { setParams(d, [](Params& p) { p.depth = 0.0f; }); }},
    {"random", [](QuavelleDSP& d) { setParams(d, [](Params& p) { p.random = 1.0f; }); },
     [](QuavelleDSP& d) { setParams(d, [](Params& p) { p.random = 0.0f; }); }},
    {"rate", [](QuavelleDSP& d) { setParams(d, [](Params& p) { p.rate = 10.0f; }); },
     [](QuavelleDSP& d) { setParams(d, [](Params& p) { p.rate = 0.1f; }); }},
    {"bypass", [](QuavelleDSP& d) { d.bypassed = true; },
     [](QuavelleDSP& d) { d.bypassed = false; }},
};

class Automation : public ::testing::TestWithParam<std::tuple<RenderPath, std::size_t, bool>> {};

// Half a second to settle, the change, half a second, the change undone, half a second: the
// largest step of the output anywhere after the first change stays within twice the chord's own.
TEST_P(Automation, DoesNotClick) {
    const auto [path, row, stereo] = GetParam();
    const Change& change = kChanges[row];
    const int frames = static_cast<int>(kRate * 1.5);
    const std::vector<float> inL = chord(frames, 0);
    const std::vector<float> inR = chord(frames, 1);
    QuavelleDSP dsp = preparedEngine(kRate);
    Stereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    const int made = frames / 3 / kBlock * kBlock;
    const int undone = 2 * made;
    for (int i = 0; i < frames; i += kBlock) {
        if (i == made)
            change.make(dsp);
        if (i == undone)
            change.undo(dsp);
        renderBlock(dsp, path, stereo, &inL[i], &inR[i], &out.left[i], &out.right[i],
                    std::min(kBlock, frames - i));
    }
    const float own = std::max(largestStep(inL, 0, inL.size()), largestStep(inR, 0, inR.size()));
    const auto from = static_cast<std::size_t>(made - kBlock);
    float worst = 0.0f;
    for (const std::vector<float>* channel : {&out.left, &out.right})
        worst = std::max(worst, largestStep(*channel, from, channel->size()));
    EXPECT_LE(worst, 2.0f * own) << "the chord's own step " << own;
    RecordProperty("stepOverOwn", std::to_string(worst / own));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Automation,
    ::testing::Combine(::testing::ValuesIn(everyRenderPath()),
                       ::testing::Range(std::size_t{0}, std::size(kChanges)), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<RenderPath, std::size_t, bool>>& info) {
        return std::get<0>(info.param).name + "_" + kChanges[std::get<1>(info.param)].name +
               (std::get<2>(info.param) ? "_stereo" : "_mono");
    });

// The same change without the glide, as at the first block or after a reset, is a step a
// listener hears: the glide is what keeps it away.
TEST(Automation, MixJumpsWhereNothingGlides) {
    const int frames = static_cast<int>(kRate);
    const std::vector<float> inL = chord(frames, 0);
    const std::vector<float> inR = chord(frames, 1);
    QuavelleDSP dsp = preparedEngine(kRate);
    Stereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    const int half = frames / 2 / kBlock * kBlock;
    for (int i = 0; i < frames; i += kBlock) {
        if (i == half) {
            dsp.mix = 1.0f;
            dsp.clearState(); // a reset applies the value at once
        }
        dsp.processStereo(&inL[i], &inR[i], &out.left[i], &out.right[i],
                          std::min(kBlock, frames - i));
    }
    const float own = largestStep(inL, 0, inL.size());
    EXPECT_GT(largestStep(out.left, half - 1, half + 1), 2.0f * own);
}

// A glide lands on the value exactly, so that afterwards the output is what an engine given
// that value from the start would make of the same state.
TEST(Automation, AGlideEndsOnTheValue) {
    QuavelleDSP dsp = preparedEngine(kRate);
    const std::vector<float> in = chord(4096, 0);
    std::vector<float> outL(in.size());
    std::vector<float> outR(in.size());
    dsp.processStereo(in.data(), in.data(), outL.data(), outR.data(), 512);
    dsp.mix = 0.8f;
    dsp.processStereo(in.data(), in.data(), outL.data(), outR.data(), 2048);
    EXPECT_EQ(dsp.glides.mix.current(), 0.8f);
    EXPECT_FALSE(dsp.glides.mix.moving());
}

} // namespace
} // namespace Quavelle::Test
