// What the engine does with what it should never get: sample rates down to 1 Hz and up to
// 3 MHz, non-finite and absurd input samples, broken state, and parameter values far out of
// range. Every render path is held to the same behaviour.
#include "ChorusTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Quavelle::Test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

constexpr Params kExtremes{
    .rate = 10.0f, .depth = 1.0f, .random = 1.0f, .mix = 1.0f, .spread = 1.0f, .feedback = 0.5f};

bool allFinite(const Stereo& out) {
    for (const std::vector<float>* channel : {&out.left, &out.right})
        for (float x : *channel)
            if (!std::isfinite(x))
                return false;
    return true;
}

float peak(const Stereo& out) {
    float p = 0.0f;
    for (const std::vector<float>* channel : {&out.left, &out.right})
        for (float x : *channel)
            p = std::max(p, std::fabs(x));
    return p;
}

bool identical(const Stereo& a, const Stereo& b, std::size_t from = 0) {
    const std::size_t bytes = (a.left.size() - from) * sizeof(float);
    return std::memcmp(a.left.data() + from, b.left.data() + from, bytes) == 0 &&
           std::memcmp(a.right.data() + from, b.right.data() + from, bytes) == 0;
}

std::string pathSuffix(const RenderPath& path, bool stereo) {
    return path.name + (stereo ? "_stereo" : "_mono");
}

// The test material peaks at 0.65. The feedback loop's gain stays below 0.92, the high-pass
// overshoots a step by well under a half and the loudness factor is at most 1.4, so no output
// of a sound engine comes near this.
constexpr float kSoundPeak = 40.0f;

struct RateCase {
    RenderPath path;
    double sampleRate;
    bool extremes;
    bool stereo;
};

class EveryRate : public ::testing::TestWithParam<RateCase> {};

// A tenth of a second, and at least 16000 frames (a second at the rates where the filters
// used to diverge), of music-like input.
TEST_P(EveryRate, GivesFiniteBoundedOutput) {
    const RateCase& c = GetParam();
    const int frames = std::max(16000, static_cast<int>(c.sampleRate * 0.1));
    QuavelleDSP dsp = preparedEngine(c.sampleRate, c.extremes ? kExtremes : Params{});
    const Stereo out =
        renderInBlocks(dsp, c.path, c.stereo, material(frames, 0), material(frames, 1), 512);
    EXPECT_TRUE(allFinite(out));
    EXPECT_LT(peak(out), kSoundPeak);
    for (const Biquad* f : {&dsp.state().highPassL, &dsp.state().lowPassL}) {
        EXPECT_TRUE(std::isfinite(f->z1) && std::isfinite(f->z2));
    }
}

std::vector<RateCase> rateCases() {
    std::vector<RateCase> cases;
    for (const RenderPath& path : everyRenderPath())
        for (double rate : {1.0, 100.0, 4000.0, 8000.0, 11025.0, 12000.0, 15999.0, 16000.0, 16001.0,
                            22050.0, 44100.0, 48000.0, 192000.0, 3'000'000.0})
            for (bool extremes : {false, true})
                for (bool stereo : {true, false})
                    cases.push_back({path, rate, extremes, stereo});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryRate, ::testing::ValuesIn(rateCases()),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             const RateCase& c = info.param;
                             return std::to_string(static_cast<long>(c.sampleRate)) + "Hz_" +
                                    (c.extremes ? "extremes_" : "defaults_") +
                                    pathSuffix(c.path, c.stereo);
                         });

struct PathCase {
    RenderPath path;
    bool stereo;
};

std::vector<PathCase> pathCases() {
    std::vector<PathCase> cases;
    for (const RenderPath& path : everyRenderPath())
        for (bool stereo : {true, false})
            cases.push_back({path, stereo});
    return cases;
}

std::string pathCaseName(const ::testing::TestParamInfo<PathCase>& info) {
    return pathSuffix(info.param.path, info.param.stereo);
}

// Every path with every row of a table, named by the row and the path.
using PathAndRow = std::tuple<PathCase, std::size_t>;

template <class Row, std::size_t kRows> auto pathsAndRows(const Row (&)[kRows]) {
    return ::testing::Combine(::testing::ValuesIn(pathCases()),
                              ::testing::Range(std::size_t{0}, kRows));
}

template <const auto& kTable>
std::string rowAndPathName(const ::testing::TestParamInfo<PathAndRow>& info) {
    const PathCase& c = std::get<0>(info.param);
    return std::string(kTable[std::get<1>(info.param)].name) + "_" + pathSuffix(c.path, c.stereo);
}

constexpr int kFrames = 9600;
constexpr int kBlock = 64; // 1.3 ms at 48 kHz

class NonFiniteInput : public ::testing::TestWithParam<PathCase> {};

// A NaN, a run of +Inf and a -Inf, in either channel: the output is exactly that of the same
// input with zeros in their place, so nothing of them is left in any state.
TEST_P(NonFiniteInput, EntersAsSilence) {
    const PathCase& c = GetParam();
    std::vector<float> cleanL = material(kFrames, 0);
    std::vector<float> cleanR = material(kFrames, 1);
    std::vector<float> badL = cleanL;
    std::vector<float> badR = cleanR;
    badL[1000] = kNaN;
    for (int i = 2000; i < 2100; ++i)
        badR[i] = kInf;
    badL[3001] = -kInf;
    badR[3001] = kNaN;
    for (int i : {1000, 3001})
        cleanL[i] = 0.0f;
    for (int i = 2000; i < 2100; ++i)
        cleanR[i] = 0.0f;
    cleanR[3001] = 0.0f;
    if (!c.stereo) { // mono hears the left channel alone
        badL[2050] = kInf;
        cleanL[2050] = 0.0f;
    }

    QuavelleDSP bad = preparedEngine(48000.0, kExtremes);
    QuavelleDSP clean = preparedEngine(48000.0, kExtremes);
    const Stereo got = renderInBlocks(bad, c.path, c.stereo, badL, badR, kBlock);
    const Stereo expected = renderInBlocks(clean, c.path, c.stereo, cleanL, cleanR, kBlock);
    EXPECT_TRUE(allFinite(got));
    EXPECT_TRUE(identical(got, expected));
}

INSTANTIATE_TEST_SUITE_P(Paths, NonFiniteInput, ::testing::ValuesIn(pathCases()), pathCaseName);

struct Spike {
    const char* name;
    float value;
    bool left;
    bool right;
};

// Finite values no signal reaches: ones that would overflow the delay input or the taps' sums,
// ones that stay finite but would blow up the filters, and one just beyond the input limit.
const Spike kSpikes[] = {
    {"hugeBoth", 3e38f, true, true},
    {"hugeLeft", 3e38f, true, false},
    {"hugeNegativeRight", -3e38f, false, true},
    {"tenToThe38", 1e38f, true, true},
    {"beyondTheStateLimit", 2e31f, true, true},
    {"justBeyondTheInputLimit", kInputLimit * 1.0000001f, true, false},
};

class AbsurdInput : public ::testing::TestWithParam<PathAndRow> {};

// Like a non-finite sample, an absurd one enters as silence: the output is finite and exactly
// that of the same input with zeros in its place.
TEST_P(AbsurdInput, EntersAsSilence) {
    const PathCase& c = std::get<0>(GetParam());
    const Spike& spike = kSpikes[std::get<1>(GetParam())];
    const int at = 40 * kBlock + 17;
    std::vector<float> inL = material(kFrames, 0);
    std::vector<float> inR = material(kFrames, 1);
    std::vector<float> zeroL = inL;
    std::vector<float> zeroR = inR;
    if (spike.left || !c.stereo) {
        inL[at] = spike.value;
        zeroL[at] = 0.0f;
    }
    if (spike.right) {
        inR[at] = spike.value;
        zeroR[at] = 0.0f;
    }
    for (const Params& p : {Params{}, kExtremes}) {
        QuavelleDSP dsp = preparedEngine(48000.0, p);
        QuavelleDSP zero = preparedEngine(48000.0, p);
        const Stereo got = renderInBlocks(dsp, c.path, c.stereo, inL, inR, kBlock);
        const Stereo expected = renderInBlocks(zero, c.path, c.stereo, zeroL, zeroR, kBlock);
        EXPECT_TRUE(allFinite(got)) << "feedback " << p.feedback;
        EXPECT_TRUE(identical(got, expected)) << "feedback " << p.feedback;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, AbsurdInput, pathsAndRows(kSpikes), rowAndPathName<kSpikes>);

class LargestInput : public ::testing::TestWithParam<PathCase> {};

// Input at the limit itself is taken as it is, at full feedback on every frame, and what comes
// out is finite.
TEST_P(LargestInput, GivesFiniteOutput) {
    const PathCase& c = GetParam();
    std::vector<float> in(kFrames);
    for (int i = 0; i < kFrames; ++i)
        in[i] = (i / 37) % 2 == 0 ? kInputLimit : -kInputLimit;
    QuavelleDSP dsp = preparedEngine(48000.0, kExtremes);
    const Stereo got = renderInBlocks(dsp, c.path, c.stereo, in, in, kBlock);
    EXPECT_TRUE(allFinite(got));
    EXPECT_GT(peak(got), 0.1f * kInputLimit);
}

INSTANTIATE_TEST_SUITE_P(Paths, LargestInput, ::testing::ValuesIn(pathCases()), pathCaseName);

// State that no input can give, written from outside.
struct BrokenState {
    const char* name;
    void (*write)(QuavelleDSP&);
};

const BrokenState kBrokenStates[] = {
    {"feedbackBeyondTheLimit", [](QuavelleDSP& dsp) { dsp.state().feedbackL = 1e35f; }},
    {"filterNotFinite",
     [](QuavelleDSP& dsp) { dsp.state().lowPassR.z1 = std::numeric_limits<double>::infinity(); }},
    {"delayLineNaN", [](QuavelleDSP& dsp) {
         for (ChorusVoice& v : dsp.state().voices)
             std::fill(v.delay.buffer.begin(), v.delay.buffer.end(), kNaN);
     }}};

class StateBeyondTheLimit : public ::testing::TestWithParam<PathAndRow> {};

// The call that finds it clears the signal memory: from the next block on the output is exactly
// that of an engine that heard only silence up to then.
TEST_P(StateBeyondTheLimit, IsClearedByTheNextBlock) {
    const PathCase& c = std::get<0>(GetParam());
    const BrokenState& row = kBrokenStates[std::get<1>(GetParam())];
    const int broken = 40 * kBlock;
    const int recovered = 41 * kBlock;
    const std::vector<float> inL = material(kFrames, 0);
    const std::vector<float> inR = material(kFrames, 1);
    std::vector<float> silentL = inL;
    std::vector<float> silentR = inR;
    std::fill(silentL.begin(), silentL.begin() + recovered, 0.0f);
    std::fill(silentR.begin(), silentR.begin() + recovered, 0.0f);

    QuavelleDSP dsp = preparedEngine(48000.0, kExtremes);
    QuavelleDSP silent = preparedEngine(48000.0, kExtremes);
    Stereo got{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (int i = 0; i < kFrames; i += kBlock) {
        if (i == broken)
            row.write(dsp);
        renderBlock(dsp, c.path, c.stereo, &inL[i], &inR[i], &got.left[i], &got.right[i], kBlock);
    }
    const Stereo expected = renderInBlocks(silent, c.path, c.stereo, silentL, silentR, kBlock);
    EXPECT_TRUE(identical(got, expected, recovered));
    EXPECT_TRUE(std::isfinite(dsp.state().lowPassR.z1) && std::isfinite(dsp.state().feedbackL));
}

INSTANTIATE_TEST_SUITE_P(Paths, StateBeyondTheLimit, pathsAndRows(kBrokenStates),
                         rowAndPathName<kBrokenStates>);

// A stored value and the value the engine must use in its place: the range's nearer end,
// and the minimum for NaN.
struct OutOfRange {
    const char* name;
    float Params::*field;
    float QuavelleDSP::*engineField;
    float stored;
    float used;
};

const OutOfRange kOutOfRange[] = {
    {"feedbackAboveUnityGain", &Params::feedback, &QuavelleDSP::feedback, 0.6f, 0.5f},
    {"feedbackHuge", &Params::feedback, &QuavelleDSP::feedback, 1e30f, 0.5f},
    {"feedbackInfinite", &Params::feedback, &QuavelleDSP::feedback, kInf, 0.5f},
    {"feedbackNegative", &Params::feedback, &QuavelleDSP::feedback, -2.0f, 0.0f},
    {"feedbackNaN", &Params::feedback, &QuavelleDSP::feedback, kNaN, 0.0f},
    {"mixHuge", &Params::mix, &QuavelleDSP::mix, 1e30f, 1.0f},
    {"mixHugeNegative", &Params::mix, &QuavelleDSP::mix, -1e30f, 0.0f},
    {"mixNaN", &Params::mix, &QuavelleDSP::mix, kNaN, 0.0f},
    {"spreadHuge", &Params::spread, &QuavelleDSP::spread, 1e30f, 1.0f},
    {"spreadNegative", &Params::spread, &QuavelleDSP::spread, -5.0f, 0.0f},
    {"spreadNaN", &Params::spread, &QuavelleDSP::spread, kNaN, 0.0f},
    {"rateHuge", &Params::rate, &QuavelleDSP::rate, 1e30f, 10.0f},
    {"rateZero", &Params::rate, &QuavelleDSP::rate, 0.0f, 0.1f},
    {"rateNegative", &Params::rate, &QuavelleDSP::rate, -3.0f, 0.1f},
    {"rateNaN", &Params::rate, &QuavelleDSP::rate, kNaN, 0.1f},
    {"depthHuge", &Params::depth, &QuavelleDSP::depth, 1e30f, 1.0f},
    {"depthNegative", &Params::depth, &QuavelleDSP::depth, -3.0f, 0.0f},
    {"depthNaN", &Params::depth, &QuavelleDSP::depth, kNaN, 0.0f},
    {"randomHuge", &Params::random, &QuavelleDSP::random, 1e30f, 1.0f},
    {"randomNegativeInfinite", &Params::random, &QuavelleDSP::random, -kInf, 0.0f},
    {"randomNaN", &Params::random, &QuavelleDSP::random, kNaN, 0.0f},
};

class ParameterOutOfRange : public ::testing::TestWithParam<PathAndRow> {};

// Against an engine given the clamped value, over a quarter second: the same bits, so bounded
// output, while the field keeps what was stored.
TEST_P(ParameterOutOfRange, IsUsedClampedAndKeptAsStored) {
    const PathCase& c = std::get<0>(GetParam());
    const OutOfRange& row = kOutOfRange[std::get<1>(GetParam())];
    Params stored = kExtremes;
    Params used = kExtremes;
    stored.*row.field = row.stored;
    used.*row.field = row.used;
    const std::vector<float> inL = material(12000, 0);
    const std::vector<float> inR = material(12000, 1);
    QuavelleDSP dsp = preparedEngine(48000.0, stored);
    QuavelleDSP clamped = preparedEngine(48000.0, used);
    const Stereo got = renderInBlocks(dsp, c.path, c.stereo, inL, inR, 256);
    const Stereo expected = renderInBlocks(clamped, c.path, c.stereo, inL, inR, 256);
    EXPECT_TRUE(identical(got, expected));
    EXPECT_LT(peak(got), kSoundPeak);
    const float kept = dsp.*row.engineField;
    EXPECT_TRUE(std::memcmp(&kept, &row.stored, sizeof(float)) == 0) << "kept " << kept;
}

INSTANTIATE_TEST_SUITE_P(Paths, ParameterOutOfRange, pathsAndRows(kOutOfRange),
                         rowAndPathName<kOutOfRange>);

} // namespace
} // namespace Quavelle::Test
