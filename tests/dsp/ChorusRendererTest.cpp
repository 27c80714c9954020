// Every block renderer against the per-sample reference: bit for bit where it uses the same
// scalar sines, within the last bits of the sines where it uses the vector ones.
#include "ChorusTestSupport.h"

#include "dsp/ChorusReference.h"
#include "dsp/ChorusRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Quavelle::test {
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
        double x = 0.45 * std::sin(2 * M_PI * phase) + 0.1 * std::sin(2 * M_PI * 3100.0 * t);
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

// The defaults and every parameter at both ends of its range.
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
    {"feedbackMin", {.feedback = 0.0f}},
    {"feedbackMax", {.feedback = 0.5f}},
    {"advancedOff", {.advanced = false}},
    {"advancedOn", {.advanced = true}},
    {"extremes", {.rate = 10.0f, .depth = 1.0f, .random = 1.0f, .feedback = 0.5f}},
};

// Halfway through, the parameters change (the next row's setting); at three quarters the
// engine is cleared. Both happen between blocks, in the reference at the same frames.
struct Run {
    std::vector<float> left;
    std::vector<float> right;
};

void applySetting(QuavelleDSP& dsp, const Params& p) {
    dsp.rate = p.rate;
    dsp.depth = p.depth;
    dsp.random = p.random;
    dsp.mix = p.mix;
    dsp.spread = p.spread;
    dsp.feedback = p.feedback;
    dsp.advanced = p.advanced;
    dsp.updateParameters();
}

struct Scenario {
    Params first;
    Params second;
    double sampleRate = 48000.0;
    bool stereo = true;
    int frames = 0;
};

// Runs the scenario with the given processing call per segment.
template <class Process>
Run runScenario(QuavelleDSP& dsp, const Scenario& s, const std::vector<float>& inL,
                const std::vector<float>& inR, Process&& processSegment) {
    Run out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    const int change = s.frames / 2;
    const int clear = s.frames * 3 / 4;
    processSegment(dsp, inL, inR, out, 0, change);
    applySetting(dsp, s.second);
    processSegment(dsp, inL, inR, out, change, clear);
    dsp.clearState();
    processSegment(dsp, inL, inR, out, clear, s.frames);
    return out;
}

Run runReference(const Scenario& s, const std::vector<float>& inL, const std::vector<float>& inR,
                 QuavelleDSP& dsp) {
    return runScenario(dsp, s, inL, inR,
                       [&](QuavelleDSP& d, const std::vector<float>& l, const std::vector<float>& r,
                           Run& out, int from, int to) {
                           if (s.stereo)
                               ChorusReference::processStereo(d, l.data() + from, r.data() + from,
                                                              out.left.data() + from,
                                                              out.right.data() + from, to - from);
                           else
                               ChorusReference::process(d, l.data() + from, out.left.data() + from,
                                                        out.right.data() + from, to - from);
                       });
}

Run runRenderer(const Scenario& s, const std::vector<float>& inL, const std::vector<float>& inR,
                QuavelleDSP& dsp, int blockSize, bool inPlace) {
    return runScenario(
        dsp, s, inL, inR,
        [&](QuavelleDSP& d, const std::vector<float>& l, const std::vector<float>& r, Run& out,
            int from, int to) {
            if (inPlace) {
                std::copy(l.begin() + from, l.begin() + to, out.left.begin() + from);
                std::copy(r.begin() + from, r.begin() + to, out.right.begin() + from);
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
                    // In place, mono runs on the left buffer with the right as the second output.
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

Difference compare(const Run& a, const Run& b) {
    Difference d;
    double sum = 0.0;
    for (std::vector<float> Run::*channel : {&Run::left, &Run::right}) {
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
    for (int v = 0; v < QuavelleDSP::kNumVoices; ++v) {
        EXPECT_EQ(a.voices[v].delay.buffer, b.voices[v].delay.buffer) << "voice " << v;
        EXPECT_EQ(a.voices[v].delay.writeIndex, b.voices[v].delay.writeIndex) << "voice " << v;
        EXPECT_EQ(a.voices[v].lfo.phase, b.voices[v].lfo.phase) << "voice " << v;
        EXPECT_EQ(a.voices[v].drift.phase, b.voices[v].drift.phase) << "voice " << v;
    }
    for (const Biquad QuavelleDSP::*f : {&QuavelleDSP::highPassL, &QuavelleDSP::highPassR,
                                         &QuavelleDSP::lowPassL, &QuavelleDSP::lowPassR}) {
        EXPECT_EQ((a.*f).z1, (b.*f).z1);
        EXPECT_EQ((a.*f).z2, (b.*f).z2);
    }
    EXPECT_EQ(a.feedbackL, b.feedbackL);
    EXPECT_EQ(a.feedbackR, b.feedbackR);
}

enum class Renderer { portable, avx2ScalarSines, avx2 };

const ChorusRenderer* rendererFor(Renderer r) {
    switch (r) {
    case Renderer::portable:
        return &ChorusRenderer::portable();
    case Renderer::avx2ScalarSines:
        return ChorusRenderer::avx2(false);
    case Renderer::avx2:
        return ChorusRenderer::avx2(true);
    }
    return nullptr;
}

bool exact(Renderer r) { return r != Renderer::avx2; }

// Vector sines differ from the scalar ones in the last bit or few of a double or float; that
// moves a delay time or a pan gain by one float ulp now and then, which changes an output by
// well under 1e-6. The bounds leave an order of magnitude above what is observed.
constexpr double kMaxDifference = 1e-5;
constexpr double kRmsDifference = 1e-7;

void checkAgainstReference(Renderer which, const Scenario& s, const std::vector<int>& blockSizes) {
    const ChorusRenderer* renderer = rendererFor(which);
    if (renderer == nullptr)
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    const std::vector<float> inL = variedMaterial(s.frames, s.sampleRate, 0);
    const std::vector<float> inR = s.stereo ? variedMaterial(s.frames, s.sampleRate, 1) : inL;
    QuavelleDSP reference = preparedEngine(s.sampleRate, s.first);
    const Run expected = runReference(s, inL, inR, reference);
    for (int blockSize : blockSizes) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "block " << blockSize
                                              << (inPlace ? " in place" : " out of place"));
            QuavelleDSP dsp = preparedEngine(s.sampleRate, s.first);
            dsp.setRenderer(*renderer);
            const Run got = runRenderer(s, inL, inR, dsp, blockSize, inPlace);
            const Difference d = compare(expected, got);
            if (exact(which)) {
                EXPECT_TRUE(d.identical) << "max difference " << d.max;
                expectSameState(reference, dsp);
            } else {
                EXPECT_LE(d.max, kMaxDifference);
                EXPECT_LE(d.rms, kRmsDifference);
            }
        }
    }
}

const std::vector<int> kBlockSizes = {1, 7, 64, 512, 1156};

struct MatrixCase {
    Renderer renderer;
    int setting;
    double sampleRate;
    bool stereo;
};

class RendererMatchesReference : public ::testing::TestWithParam<MatrixCase> {};

// A tenth of a second at each rate: every delay line wraps before the change.
TEST_P(RendererMatchesReference, OverEveryBlockSizeInAndOutOfPlace) {
    const MatrixCase& c = GetParam();
    const int next = (c.setting + 1) % static_cast<int>(std::size(kSettings));
    const Scenario s{kSettings[c.setting].params, kSettings[next].params, c.sampleRate, c.stereo,
                     static_cast<int>(c.sampleRate * 0.1)};
    checkAgainstReference(c.renderer, s, kBlockSizes);
}

std::vector<MatrixCase> matrix() {
    std::vector<MatrixCase> cases;
    for (Renderer r : {Renderer::portable, Renderer::avx2ScalarSines, Renderer::avx2})
        for (int setting = 0; setting < static_cast<int>(std::size(kSettings)); ++setting)
            for (double rate : {44100.0, 48000.0, 96000.0})
                for (bool stereo : {true, false})
                    cases.push_back({r, setting, rate, stereo});
    return cases;
}

std::string matrixName(const ::testing::TestParamInfo<MatrixCase>& info) {
    const MatrixCase& c = info.param;
    const char* renderer = c.renderer == Renderer::portable          ? "portable"
                           : c.renderer == Renderer::avx2ScalarSines ? "avx2ScalarSines"
                                                                     : "avx2";
    return std::string(renderer) + "_" + kSettings[c.setting].name + "_" +
           std::to_string(static_cast<int>(c.sampleRate)) + (c.stereo ? "_stereo" : "_mono");
}

INSTANTIATE_TEST_SUITE_P(Matrix, RendererMatchesReference, ::testing::ValuesIn(matrix()),
                         matrixName);

struct LongCase {
    const char* name;
    int setting;
    double sampleRate;
    bool stereo;
    int blockSize;
};

class VectorSinesOverTenSeconds : public ::testing::TestWithParam<LongCase> {};

TEST_P(VectorSinesOverTenSeconds, StayWithinTheBound) {
    const LongCase& c = GetParam();
    const Scenario s{kSettings[c.setting].params, kSettings[c.setting].params, c.sampleRate,
                     c.stereo, static_cast<int>(c.sampleRate * 10.0)};
    checkAgainstReference(Renderer::avx2, s, {c.blockSize});
}

INSTANTIATE_TEST_SUITE_P(
    Long, VectorSinesOverTenSeconds,
    ::testing::Values(LongCase{"defaultsStereo48k", 0, 48000.0, true, 512},
                      LongCase{"extremesStereo44k", 15, 44100.0, true, 1156},
                      LongCase{"extremesMono96k", 15, 96000.0, false, 64},
                      LongCase{"randomMaxStereo48k", 6, 48000.0, true, 512}),
    [](const ::testing::TestParamInfo<LongCase>& info) { return info.param.name; });

} // namespace
} // namespace Quavelle::test
