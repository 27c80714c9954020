// The bypass crossfade on every renderer, against the reference: into the input, back out of
// it halfway through the fade, and back from the input once the engine stood still (a restart
// from silence with the delay input faded in), over calls of several sizes.
#include "ChorusTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace Quavelle::Test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 16000;

// The bypass flag from a frame on, set before the call that holds that frame. The fade takes
// 5 ms (240 frames): the second switch comes within the first's fade, the fourth long after
// the third's has reached the input.
struct BypassSwitch {
    int frame;
    bool bypassed;
};
constexpr BypassSwitch kSwitches[] = {{2000, true}, {2100, false}, {6000, true}, {12000, false}};

// The fast renderers' accuracy bound, as the renderer tests hold it.
constexpr double kMaxDifference = 1e-5;
constexpr double kRmsDifference = 1e-7;

Stereo renderSwitching(QuavelleDSP& dsp, const RenderPath& path, bool stereo,
                       const std::vector<float>& inL, const std::vector<float>& inR, int block) {
    Stereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    for (int i = 0; i < kFrames; i += block) {
        const int n = std::min(block, kFrames - i);
        for (const BypassSwitch& s : kSwitches)
            if (s.frame >= i && s.frame < i + n)
                dsp.bypassed = s.bypassed;
        renderBlock(dsp, path, stereo, &inL[i], &inR[i], &out.left[i], &out.right[i], n);
    }
    return out;
}

class BypassFade : public ::testing::TestWithParam<std::tuple<RenderPath, bool>> {};

TEST_P(BypassFade, GivesTheReferenceOutput) {
    const auto [path, stereo] = GetParam();
    const std::vector<float> inL = material(kFrames, 0);
    const std::vector<float> inR = stereo ? material(kFrames, 1) : inL;
    for (int block : {1, 7, 64, 512}) {
        SCOPED_TRACE(::testing::Message() << "block " << block);
        QuavelleDSP reference = preparedEngine(kRate, {.feedback = 0.3f});
        QuavelleDSP dsp = reference;
        const Stereo expected = renderSwitching(reference, RenderPath{}, stereo, inL, inR, block);
        const Stereo got = renderSwitching(dsp, path, stereo, inL, inR, block);
        double largest = 0.0;
        double squares = 0.0;
        for (const std::vector<float> Stereo::*side : {&Stereo::left, &Stereo::right})
            for (int i = 0; i < kFrames; ++i) {
                const double e = static_cast<double>((got.*side)[i]) - (expected.*side)[i];
                largest = std::max(largest, std::fabs(e));
                squares += e * e;
            }
        if (path.exact) {
            EXPECT_EQ(largest, 0.0);
            EXPECT_EQ(dsp.state().voices[0].delay.writeIndex,
                      reference.state().voices[0].delay.writeIndex);
            EXPECT_EQ(std::memcmp(&dsp.state().lowPassL.z1, &reference.state().lowPassL.z1,
                                  sizeof(double)),
                      0);
        } else {
            EXPECT_LE(largest, kMaxDifference);
            EXPECT_LE(std::sqrt(squares / (2.0 * kFrames)), kRmsDifference);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, BypassFade,
                         ::testing::Combine(::testing::ValuesIn(everyRenderer()),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RenderPath, bool>>& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "_stereo" : "_mono");
                         });

} // namespace
} // namespace Quavelle::Test
