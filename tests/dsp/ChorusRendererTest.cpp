// Every block renderer against the per-sample reference: bit for bit where it uses the same
// scalar sines, within the last bits of the sines where it uses the vector ones.
#include "dsp/ChorusRenderer.h"

#include "ChorusTestSupport.h"
#include "dsp/ChorusReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <numbers>
#include <sstream>
#include <string>

namespace Quavelle::Test {
namespace {

// Tones that glide, noise bursts, a loud transient and stretches of silence, so the delays,
// filters and feedback see every kind of signal.
std::vector<float> variedMaterial(int frames, double sampleRate, int channel) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    std::uint32_t state = 0x2545f491u * static_cast<std::uint32_t>(channel + 1);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double>(state >> 8) * 0x1p-24 - 0.5;
        const double t = i / sampleRate;
        phase += (180.0 + 40.0 * channel + 900.0 * std::fmod(t, 0.7)) / sampleRate;
        const double section = std::fmod(t, 1.3);
        double x = 0.45 * std::sin(2 * std::numbers::pi * phase) +
                   0.1 * std::sin(2 * std::numbers::pi * 3100.0 * t);
        if (section > 0.9 && section < 1.0)
            x = 0.0;
        else if (section >= 1.0 && section < 1.05)
            x = 0.9 * noise * 2.0;
        else
            x += 0.03 * noise;
        out[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    if (frames > 100)
        out[100] = 1.0f;
    return out;
}

struct Setting {
    const char* name;
    Params params;
};

// The defaults and every parameter at both ends of its range (feedback 0 and advanced off are
// the defaults).
const Setting kSettings[] = {
    {"defaults", {}},
    {"rateMin", {.rate = 0.1f}},
    {"rateMax", {.rate = 10.0f}},
    {"depthMin", {.depth = 0.0f}},
    {"depthMax", {.depth = 1.0f}},
    {"randomMin", {.random = 0.0f}},
    {"randomMax", {.random = 1.0f}},
    {"mixMin", {.mix = 0.0f}},
    {"mixMax", {.mix = 1.0f}},
    {"spreadMin", {.spread = 0.0f}},
    {"spreadMax", {.spread = 1.0f}},
    {"feedbackMax", {.feedback = 0.5f}},
    {"advancedOn", {.advanced = true}},
};

// Halfway through, the parameters change (the next row's setting); at three quarters the
// engine is cleared. Both happen between blocks, in the reference at the same frames.
struct Output {
    std::vector<float> left;
    std::vector<float> right;
};

struct Scenario {
    Params first;
    Params second;
    double sampleRate = 48000.0;
    bool stereo = true;
    int frames = 0;
};

// Runs the scenario with the given processing call per segment.
template <class Process>
Output runScenario(QuavelleDSP& dsp, const Scenario& s, const std::vector<float>& inL,
                   const std::vector<float>& inR, Process&& processSegment) {
    Output out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    const int change = s.frames / 2;
    const int clear = s.frames * 3 / 4;
    processSegment(dsp, inL, inR, out, 0, change);
    applyParams(dsp, s.second);
    processSegment(dsp, inL, inR, out, change, clear);
    dsp.clearState();
    processSegment(dsp, inL, inR, out, clear, s.frames);
    return out;
}

Output runReference(const Scenario& s, const std::vector<float>& inL, const std::vector<float>& inR,
                    QuavelleDSP& dsp) {
    return runScenario(dsp, s, inL, inR,
                       [&](QuavelleDSP& d, const std::vector<float>& l, const std::vector<float>& r,
                           Output& out, int from, int to) {
                           if (s.stereo)
                               ChorusReference::processStereo(d, l.data() + from, r.data() + from,
                                                              out.left.data() + from,
                                                              out.right.data() + from, to - from);
                           else
                               ChorusReference::process(d, l.data() + from, out.left.data() + from,
                                                        out.right.data() + from, to - from);
                       });
}

Output runRenderer(const Scenario& s, const std::vector<float>& inL, const std::vector<float>& inR,
                   QuavelleDSP& dsp, int blockSize, bool inPlace) {
    return runScenario(dsp, s, inL, inR,
                       [&](QuavelleDSP& d, const std::vector<float>& l, const std::vector<float>& r,
                           Output& out, int from, int to) {
                           if (inPlace) {
                               std::copy(l.begin() + from, l.begin() + to, out.left.begin() + from);
                               std::copy(r.begin() + from, r.begin() + to,
                                         out.right.begin() + from);
                           }
                           for (int i = from; i < to; i += blockSize) {
                               const int n = std::min(blockSize, to - i);
                               float* const oL = out.left.data() + i;
                               float* const oR = out.right.data() + i;
                               const float* const iL = inPlace ? oL : l.data() + i;
                               const float* const iR = inPlace ? oR : r.data() + i;
                               if (s.stereo) {
                                   d.processStereo(iL, iR, oL, oR, n);
                               } else {
                                   // In place, mono runs on the left buffer with the right as the
                                   // second output.
                                   d.process(iL, oL, oR, n);
                               }
                           }
                       });
}

struct Difference {
    double max = 0.0;
    double rms = 0.0;
    bool identical = true;
};

Difference compare(const Output& a, const Output& b) {
    Difference d;
    double sum = 0.0;
    for (std::vector<float> Output::*channel : {&Output::left, &Output::right}) {
        const std::vector<float>& x = a.*channel;
        const std::vector<float>& y = b.*channel;
        d.identical = d.identical && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double e = static_cast<double>(x[i]) - static_cast<double>(y[i]);
            d.max = std::max(d.max, std::fabs(e));
            sum += e * e;
        }
    }
    d.rms = std::sqrt(sum / (2.0 * static_cast<double>(a.left.size())));
    return d;
}

// Everything a processing call may change, compared bit for bit.
void expectSameState(const QuavelleDSP& a, const QuavelleDSP& b) {
    for (int v = 0; v < kNumVoices; ++v) {
        EXPECT_EQ(a.state().voices[v].delay.buffer, b.state().voices[v].delay.buffer)
            << "voice " << v;
        EXPECT_EQ(a.state().voices[v].delay.writeIndex, b.state().voices[v].delay.writeIndex)
            << "voice " << v;
        EXPECT_EQ(a.state().voices[v].lfo.phase, b.state().voices[v].lfo.phase) << "voice " << v;
        EXPECT_EQ(a.state().voices[v].drift.phase, b.state().voices[v].drift.phase)
            << "voice " << v;
    }
    for (const FilterRow& row : kFilterRows) {
        EXPECT_EQ((a.state().*row.filter).z1, (b.state().*row.filter).z1);
        EXPECT_EQ((a.state().*row.filter).z2, (b.state().*row.filter).z2);
    }
    EXPECT_EQ(a.state().feedbackL, b.state().feedbackL);
    EXPECT_EQ(a.state().feedbackR, b.state().feedbackR);
}

// Vector and stepped sines differ from the scalar ones in the last bit or few of a double or
// float; that moves a delay time by one float ulp now and then, and pan gains, whose angles are
// computed in fewer roundings, by about a ten-millionth. Over ten seconds this machine shows a
// largest difference of 3.6e-7 and an RMS of up to 4e-8; the bounds are the engine's accuracy
// target and sit above that.
constexpr double kMaxDifference = 1e-5;
constexpr double kRmsDifference = 1e-7;

// The largest measured difference, in the test report (--gtest_output), for the figures the
// README quotes.
void recordDifference(const Difference& d) {
    std::ostringstream text;
    text << std::scientific << std::setprecision(2) << d.max << " max, " << d.rms << " RMS";
    ::testing::Test::RecordProperty("difference", text.str());
}

void checkAgainstReference(const RenderPath& path, const Scenario& s,
                           const std::vector<int>& blockSizes) {
    const std::vector<float> inL = variedMaterial(s.frames, s.sampleRate, 0);
    const std::vector<float> inR = s.stereo ? variedMaterial(s.frames, s.sampleRate, 1) : inL;
    QuavelleDSP reference = preparedEngine(s.sampleRate, s.first);
    const Output expected = runReference(s, inL, inR, reference);
    Difference worst;
    for (int blockSize : blockSizes) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "block " << blockSize << (inPlace ? " in place" : " out of place"));
            QuavelleDSP dsp = preparedEngine(s.sampleRate, s.first);
            dsp.setRenderer(*path.renderer);
            const Output got = runRenderer(s, inL, inR, dsp, blockSize, inPlace);
            const Difference d = compare(expected, got);
            if (path.exact) {
                EXPECT_TRUE(d.identical) << "max difference " << d.max;
                expectSameState(reference, dsp);
            } else {
                EXPECT_LE(d.max, kMaxDifference);
                EXPECT_LE(d.rms, kRmsDifference);
                worst.max = std::max(worst.max, d.max);
                worst.rms = std::max(worst.rms, d.rms);
            }
        }
    }
    if (!path.exact)
        recordDifference(worst);
}

const std::vector<int> kBlockSizes = {1, 7, 64, 512, 1156};

struct MatrixCase {
    RenderPath path;
    std::string name;
    Params first;
    Params second;
    double sampleRate;
    bool stereo;
};

class RendererMatchesReference : public ::testing::TestWithParam<MatrixCase> {};

// A tenth of a second (at least 800 frames): every delay line wraps before the change.
TEST_P(RendererMatchesReference, OverEveryBlockSizeInAndOutOfPlace) {
    const MatrixCase& c = GetParam();
    const Scenario s{c.first, c.second, c.sampleRate, c.stereo,
                     std::max(800, static_cast<int>(c.sampleRate * 0.1))};
    checkAgainstReference(c.path, s, kBlockSizes);
}

constexpr Params kExtremes{.rate = 10.0f, .depth = 1.0f, .random = 1.0f, .feedback = 0.5f};

// Where delays come close to or below a stretch: at 8 kHz the smallest delay leaves stretches
// of under thirty frames whose reads reach right up to the slots they write; at 4 kHz, and
// with a depth beyond its range, delays are too short for stretches at all; a rate beyond its
// range moves the read positions faster than the tap windows allow; a random beyond its range
// turns the pan angles past a quarter turn.
struct EdgeRow {
    const char* name;
    Params params;
    double sampleRate;
};

const EdgeRow kEdgeRows[] = {
    {"shortStretches8k", kExtremes, 8000.0},
    {"perSample4k", kExtremes, 4000.0},
    {"depthBeyondRange", {.depth = 2.5f, .feedback = 0.5f}, 48000.0},
    {"rateBeyondRange", {.rate = 400.0f, .depth = 1.0f, .feedback = 0.3f}, 48000.0},
    {"randomBeyondRange", {.random = 6.0f, .spread = 1.0f}, 48000.0},
};

std::vector<MatrixCase> matrix() {
    std::vector<MatrixCase> cases;
    const int settings = static_cast<int>(std::size(kSettings));
    for (const RenderPath& r : everyRenderer())
        for (bool stereo : {true, false}) {
            const std::string suffix = stereo ? "_stereo" : "_mono";
            for (int i = 0; i < settings; ++i)
                for (double rate : {44100.0, 48000.0, 96000.0})
                    cases.push_back({r,
                                     r.name + "_" + kSettings[i].name + "_" +
                                         std::to_string(static_cast<int>(rate)) + suffix,
                                     kSettings[i].params, kSettings[(i + 1) % settings].params,
                                     rate, stereo});
            for (const EdgeRow& e : kEdgeRows)
                cases.push_back(
                    {r, r.name + "_" + e.name + suffix, e.params, Params{}, e.sampleRate, stereo});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrix, RendererMatchesReference, ::testing::ValuesIn(matrix()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             return info.param.name;
                         });

// A renderer set mid-stream computes its own modulation: the exact ones give the reference's
// output from the first call after taking over from their fast sibling.
TEST(RendererSwitch, ExactRendererTakesOverExactly) {
    const std::vector<ChorusRenderer>& renderers = ChorusRenderer::all();
    for (std::size_t i = 0; i + 1 < renderers.size(); i += 2) {
        SCOPED_TRACE(renderers[i].name);
        ASSERT_TRUE(!renderers[i].exact && renderers[i + 1].exact);
        const std::vector<float> inL = variedMaterial(1200, 48000.0, 0);
        const std::vector<float> inR = variedMaterial(1200, 48000.0, 1);
        QuavelleDSP dsp = preparedEngine(48000.0, kExtremes);
        dsp.setRenderer(renderers[i]);
        Output got{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
        Output expected = got;
        dsp.processStereo(inL.data(), inR.data(), got.left.data(), got.right.data(), 300);
        QuavelleDSP reference = dsp;
        dsp.setRenderer(renderers[i + 1]);
        dsp.processStereo(&inL[300], &inR[300], &got.left[300], &got.right[300], 900);
        ChorusReference::processStereo(reference, &inL[300], &inR[300], &expected.left[300],
                                       &expected.right[300], 900);
        EXPECT_TRUE(
            std::equal(got.left.begin() + 300, got.left.end(), expected.left.begin() + 300));
        EXPECT_TRUE(
            std::equal(got.right.begin() + 300, got.right.end(), expected.right.begin() + 300));
    }
}

// The voices' own copies of the settings, written directly rather than derived by
// updateParameters: a depth whose delays are too short for stretches, a sweep too fast to
// step, pan angles past a quarter turn. The renderers follow the reference there too.
struct VoiceWrite {
    const char* name;
    void (*write)(ChorusVoice&);
};

const VoiceWrite kVoiceWrites[] = {
    {"depthBeyondRange", [](ChorusVoice& v) { v.depth = 2.5f; }},
    {"sweepTooFastToStep", [](ChorusVoice& v) { v.lfo.increment = 0.02f; }},
    {"panPastAQuarterTurn", [](ChorusVoice& v) { v.random = 6.0f; }},
};

class VoicesWrittenDirectly
    : public ::testing::TestWithParam<std::tuple<RenderPath, std::size_t, bool>> {};

TEST_P(VoicesWrittenDirectly, GiveTheReferenceOutput) {
    const auto [path, row, stereo] = GetParam();
    const Scenario s{kExtremes, kExtremes, 48000.0, stereo, 4800};
    const std::vector<float> inL = variedMaterial(s.frames, s.sampleRate, 0);
    const std::vector<float> inR = variedMaterial(s.frames, s.sampleRate, 1);
    QuavelleDSP reference = preparedEngine(s.sampleRate, s.first);
    for (ChorusVoice& v : reference.state().voices)
        kVoiceWrites[row].write(v);
    QuavelleDSP dsp = reference;
    dsp.setRenderer(*path.renderer);
    Output expected{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    Output got = expected;
    for (int i = 0; i < s.frames; i += 64) {
        if (stereo) {
            ChorusReference::processStereo(reference, &inL[i], &inR[i], &expected.left[i],
                                           &expected.right[i], 64);
            dsp.processStereo(&inL[i], &inR[i], &got.left[i], &got.right[i], 64);
        } else {
            ChorusReference::process(reference, &inL[i], &expected.left[i], &expected.right[i], 64);
            dsp.process(&inL[i], &got.left[i], &got.right[i], 64);
        }
    }
    const Difference d = compare(expected, got);
    if (path.exact) {
        EXPECT_TRUE(d.identical) << "max difference " << d.max;
    } else {
        EXPECT_LE(d.max, kMaxDifference);
        EXPECT_LE(d.rms, kRmsDifference);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, VoicesWrittenDirectly,
    ::testing::Combine(::testing::ValuesIn(everyRenderer()),
                       ::testing::Range(std::size_t{0}, std::size(kVoiceWrites)),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<RenderPath, std::size_t, bool>>& info) {
        return std::get<0>(info.param).name + "_" + kVoiceWrites[std::get<1>(info.param)].name +
               (std::get<2>(info.param) ? "_stereo" : "_mono");
    });

// Runs a high-pass on silence until a step leaves its state as it is; from a loud state that
// takes some seventeen seconds of samples and ends on subnormal values.
void settleOnSilence(Biquad& f) {
    for (int i = 0; i < 4'000'000; ++i) {
        Biquad next = f;
        next.advance(0.0, next.output(0.0));
        if (std::memcmp(&next.z1, &f.z1, sizeof(double)) == 0 &&
            std::memcmp(&next.z2, &f.z2, sizeof(double)) == 0)
            return;
        f = next;
    }
    FAIL() << "the high-pass did not settle";
}

class SilentTail : public ::testing::TestWithParam<RenderPath> {};

// The tail after loud input with the high-passes settled: silence, then one small sample on
// the left only (which unsettles that filter alone), then silence again.
TEST_P(SilentTail, GivesTheReferenceOutput) {
    const RenderPath& path = GetParam();
    for (bool stereo : {true, false}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        QuavelleDSP settled = preparedEngine(48000.0, {.feedback = 0.5f});
        const std::vector<float> loud = variedMaterial(9600, 48000.0, 0);
        Output ignored{std::vector<float>(loud.size()), std::vector<float>(loud.size())};
        ChorusReference::processStereo(settled, loud.data(), loud.data(), ignored.left.data(),
                                       ignored.right.data(), static_cast<int>(loud.size()));
        settleOnSilence(settled.state().highPassL);
        settleOnSilence(settled.state().highPassR);
        ASSERT_NE(settled.state().highPassL.z1, 0.0);
        ASSERT_LT(std::fabs(settled.state().highPassL.z1), 0x1p-1022)
            << "expected a subnormal state";

        std::vector<float> inL(9600, 0.0f);
        const std::vector<float> inR(9600, 0.0f);
        inL[5000] = 1e-3f;
        const Scenario s{{.feedback = 0.5f}, {.feedback = 0.5f}, 48000.0, stereo, 9600};
        QuavelleDSP reference = settled;
        QuavelleDSP dsp = settled;
        dsp.setRenderer(*path.renderer);
        const Output expected = runReference(s, inL, inR, reference);
        const Output got = runRenderer(s, inL, inR, dsp, 512, false);
        const Difference d = compare(expected, got);
        if (path.exact) {
            EXPECT_TRUE(d.identical) << "max difference " << d.max;
            expectSameState(reference, dsp);
        } else {
            EXPECT_LE(d.max, kMaxDifference);
            EXPECT_LE(d.rms, kRmsDifference);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, SilentTail, ::testing::ValuesIn(everyRenderer()),
                         [](const ::testing::TestParamInfo<RenderPath>& info) {
                             return info.param.name;
                         });

struct LongCase {
    std::string name;
    RenderPath path;
    Params params;
    double sampleRate;
    bool stereo;
    int blockSize;
};

class VectorSinesOverTenSeconds : public ::testing::TestWithParam<LongCase> {};

TEST_P(VectorSinesOverTenSeconds, StayWithinTheBound) {
    const LongCase& c = GetParam();
    const Scenario s{c.params, c.params, c.sampleRate, c.stereo,
                     static_cast<int>(c.sampleRate * 10.0)};
    checkAgainstReference(c.path, s, {c.blockSize});
}

// Call sizes, repeated until a segment is done. The vector renderer steps its sines from
// anchors every 256 frames; these cross them at every offset a call can start at.
struct Slicing {
    const char* name;
    std::vector<int> sizes;
    bool updateEachCall; // as a host that sets unchanged parameters before every render
    Params second = {.rate = 0.1f, .depth = 1.0f, .feedback = 0.3f};
};

const Slicing kSlicings[] = {
    {"singleFrames", {1}, false},
    {"sevens", {7}, false},
    {"aroundAnchors", {255, 1, 256, 3}, false},
    {"unevenWithUpdates", {3, 125, 513, 64}, true},
    // Oscillators too fast to step and pan angles beyond a quarter turn, with frames left
    // over from whole groups in every call.
    {"sevensBeyondRange", {7}, false, {.rate = 1000.0f, .random = 6.0f, .feedback = 0.3f}},
};

Output runSliced(const Scenario& s, const std::vector<float>& inL, const std::vector<float>& inR,
                 QuavelleDSP& dsp, const Slicing& slicing) {
    std::size_t next = 0;
    return runScenario(dsp, s, inL, inR,
                       [&](QuavelleDSP& d, const std::vector<float>& l, const std::vector<float>& r,
                           Output& out, int from, int to) {
                           for (int i = from; i < to;) {
                               const int n = std::min(slicing.sizes[next], to - i);
                               next = (next + 1) % slicing.sizes.size();
                               if (slicing.updateEachCall)
                                   d.updateParameters();
                               if (s.stereo)
                                   d.processStereo(l.data() + i, r.data() + i, out.left.data() + i,
                                                   out.right.data() + i, n);
                               else
                                   d.process(l.data() + i, out.left.data() + i,
                                             out.right.data() + i, n);
                               i += n;
                           }
                       });
}

class SlicingKeepsTheOutput
    : public ::testing::TestWithParam<std::tuple<RenderPath, std::size_t, bool>> {};

// Every renderer, the vector one included, gives the same bits however a block is split, across
// a rate change and clearState.
TEST_P(SlicingKeepsTheOutput, BitForBit) {
    const auto [path, slicingIndex, stereo] = GetParam();
    const Slicing& slicing = kSlicings[slicingIndex];
    const Scenario s{kExtremes, slicing.second, 48000.0, stereo, 6000};
    const std::vector<float> inL = variedMaterial(s.frames, s.sampleRate, 0);
    const std::vector<float> inR = variedMaterial(s.frames, s.sampleRate, 1);
    QuavelleDSP whole = preparedEngine(s.sampleRate, s.first);
    whole.setRenderer(*path.renderer);
    QuavelleDSP sliced = whole;
    const Output expected = runRenderer(s, inL, inR, whole, s.frames, false);
    const Output got = runSliced(s, inL, inR, sliced, slicing);
    EXPECT_TRUE(compare(expected, got).identical);
    expectSameState(whole, sliced);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, SlicingKeepsTheOutput,
    ::testing::Combine(::testing::ValuesIn(everyRenderer()),
                       ::testing::Range(std::size_t{0}, std::size(kSlicings)), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<RenderPath, std::size_t, bool>>& info) {
        return std::get<0>(info.param).name + "_" + kSlicings[std::get<1>(info.param)].name +
               (std::get<2>(info.param) ? "_stereo" : "_mono");
    });

// The renderer holds the signal state between calls and hands it back when the state is
// reached (QuavelleDSP::state). Reading it, taking it back unwritten or copying the engine
// between calls leaves every renderer's output bit for bit as it was; what is written there
// counts, as it does for the reference.
class StateBetweenCalls : public ::testing::TestWithParam<std::tuple<RenderPath, bool>> {
protected:
    static constexpr int kFrames = 4800;
    static constexpr int kBlock = 37; // calls end at every place in a chunk and a knot
    static constexpr int kHalf = kFrames / kBlock / 2 * kBlock;

    StateBetweenCalls()
        : inL_(variedMaterial(kFrames, 48000.0, 0)), inR_(variedMaterial(kFrames, 48000.0, 1)) {}

    // Frames from..to of the input through dsp, in calls of kBlock frames, with between(dsp)
    // before every call.
    template <class Between>
    void render(QuavelleDSP& dsp, const RenderPath& path, Output& out, int from, int to,
                Between between) const {
        const bool stereo = std::get<1>(GetParam());
        for (int i = from; i < to; i += kBlock) {
            between(dsp);
            renderBlock(dsp, path, stereo, &inL_[i], &inR_[i], &out.left[i], &out.right[i],
                        std::min(kBlock, to - i));
        }
    }

    Output silence() const { return {std::vector<float>(kFrames), std::vector<float>(kFrames)}; }

    QuavelleDSP engine() const {
        QuavelleDSP dsp = preparedEngine(48000.0, kExtremes);
        dsp.setRenderer(*std::get<0>(GetParam()).renderer);
        return dsp;
    }

    std::vector<float> inL_;
    std::vector<float> inR_;
};

TEST_P(StateBetweenCalls, ReadTakenBackOrCopiedChangesNothing) {
    const RenderPath& path = std::get<0>(GetParam());
    const auto nothing = [](QuavelleDSP&) {};
    QuavelleDSP plain = engine();
    Output expected = silence();
    render(plain, path, expected, 0, kFrames, nothing);

    QuavelleDSP read = engine();
    Output got = silence();
    render(read, path, got, 0, kFrames, [](const QuavelleDSP& d) { (void)d.state(); });
    EXPECT_TRUE(compare(expected, got).identical) << "read";

    QuavelleDSP taken = engine();
    got = silence();
    render(taken, path, got, 0, kFrames, [](QuavelleDSP& d) { (void)d.state(); });
    EXPECT_TRUE(compare(expected, got).identical) << "taken back";

    // The copy renders the second half first: were it to write into the original's lines, the
    // original's second half would show it.
    QuavelleDSP original = engine();
    Output first = silence();
    render(original, path, first, 0, kHalf, nothing);
    QuavelleDSP copy = original;
    Output second = first;
    render(copy, path, second, kHalf, kFrames, nothing);
    render(original, path, first, kHalf, kFrames, nothing);
    EXPECT_TRUE(compare(expected, second).identical) << "copy";
    EXPECT_TRUE(compare(expected, first).identical) << "original after its copy";
    expectSameState(original, copy);
}

// Signal state written from outside between two calls, within what input can give.
struct StateWrite {
    const char* name;
    void (*write)(ChorusState&);
};

const StateWrite kStateWrites[] = {
    {"sweepPhase", [](ChorusState& s) { s.voices[2].lfo.phase = 0.3f; }},
    {"driftPhase", [](ChorusState& s) { s.voices[1].drift.phase = 0.9f; }},
    {"writeIndex", [](ChorusState& s) { s.voices[0].delay.writeIndex = 17; }},
    {"filterState", [](ChorusState& s) { s.lowPassL.z1 = 0.25; }},
    {"feedbackMemory", [](ChorusState& s) { s.feedbackR = -0.5f; }},
};

TEST_P(StateBetweenCalls, WrittenCounts) {
    const RenderPath& path = std::get<0>(GetParam());
    const RenderPath reference{"reference", nullptr, true};
    for (const StateWrite& row : kStateWrites) {
        SCOPED_TRACE(row.name);
        const auto writeHalfway = [&, calls = 0](QuavelleDSP& d) mutable {
            if (calls++ == kHalf / kBlock)
                row.write(d.state());
        };
        QuavelleDSP expectedEngine = engine();
        Output expected = silence();
        render(expectedEngine, reference, expected, 0, kFrames, writeHalfway);
        QuavelleDSP dsp = engine();
        Output got = silence();
        render(dsp, path, got, 0, kFrames, writeHalfway);
        const Difference d = compare(expected, got);
        if (path.exact) {
            EXPECT_TRUE(d.identical) << "max difference " << d.max;
            expectSameState(expectedEngine, dsp);
        } else {
            EXPECT_LE(d.max, kMaxDifference);
            EXPECT_LE(d.rms, kRmsDifference);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, StateBetweenCalls,
                         ::testing::Combine(::testing::ValuesIn(everyRenderer()),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RenderPath, bool>>& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "_stereo" : "_mono");
                         });

struct LongRow {
    const char* name;
    Params params;
    double sampleRate;
    bool stereo;
    int blockSize;
};

const LongRow kLongRows[] = {
    {"defaultsStereo48k", {}, 48000.0, true, 512},
    {"extremesStereo44k", kExtremes, 44100.0, true, 1156},
    {"extremesMono96k", kExtremes, 96000.0, false, 64},
    {"slowestStereo96k", {.rate = 0.1f, .depth = 1.0f}, 96000.0, true, 7},
    {"slowestFullStereo48k",
     {.rate = 0.1f, .depth = 1.0f, .random = 1.0f, .feedback = 0.5f},
     48000.0,
     true,
     1},
};

// Every renderer with vector sines over every row.
std::vector<LongCase> longCases() {
    std::vector<LongCase> cases;
    for (const RenderPath& path : everyRenderer())
        if (!path.exact)
            for (const LongRow& row : kLongRows)
                cases.push_back({path.name + "_" + row.name, path, row.params, row.sampleRate,
                                 row.stereo, row.blockSize});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Long, VectorSinesOverTenSeconds, ::testing::ValuesIn(longCases()),
                         [](const ::testing::TestParamInfo<LongCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace Quavelle::Test
