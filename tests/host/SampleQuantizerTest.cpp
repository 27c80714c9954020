#include "host/SampleQuantizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Quavelle::Host {
namespace {

struct UnditheredCase {
    int bits;
    float sample;
    std::int32_t expected;
    bool clips;
};

class UnditheredQuantizer : public ::testing::TestWithParam<UnditheredCase> {};

// Without dither the arithmetic is fixed, so results are exact.
TEST_P(UnditheredQuantizer, RoundsAndClipsAtFullScale) {
    const UnditheredCase c = GetParam();
    SampleQuantizer quantizer(c.bits, false);
    EXPECT_EQ(quantizer.quantize(c.sample), c.expected);
    EXPECT_EQ(quantizer.clippedSamples(), c.clips ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnditheredQuantizer,
    ::testing::Values(UnditheredCase{16, 0.0f, 0, false}, UnditheredCase{16, 0.5f, 16384, false},
                      UnditheredCase{16, -1.0f, -32768, false},
                      UnditheredCase{16, 1.0f, 32767, true},
                      UnditheredCase{16, -1.5f, -32768, true},
                      UnditheredCase{16, 1.0f / 65536.0f, 0, false}, // half an LSB: to even
                      UnditheredCase{16, 3.0f / 65536.0f, 2, false},
                      // Not a number: 0, and not a clipped sample.
                      UnditheredCase{16, NAN, 0, false}, UnditheredCase{24, 0.25f, 2097152, false},
                      UnditheredCase{24, -1.0f, -8388608, false},
                      UnditheredCase{24, INFINITY, 8388607, true}));

// TPDF dither makes the total error independent of the signal with a variance of 1/4 LSB²
// (1/6 from the dither, 1/12 from rounding) and never more than 1.5 LSB. The mean and variance
// bounds are loose against 200000 samples (standard errors about 0.001 and 0.0005).
TEST(DitheredQuantizer, ErrorIsTriangularNoiseOfKnownPower) {
    SampleQuantizer quantizer(16, true);
    constexpr int kSamples = 200000;
    double sum = 0.0;
    double sumOfSquares = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        const float sample = 0.3f * static_cast<float>(std::sin(i * 0.001));
        const double error = quantizer.quantize(sample) - static_cast<double>(sample) * 32768.0;
        ASSERT_LE(std::fabs(error), 1.5);
        sum += error;
        sumOfSquares += error * error;
    }
    EXPECT_NEAR(sum / kSamples, 0.0, 0.01);
    EXPECT_NEAR(sumOfSquares / kSamples, 0.25, 0.01);
    EXPECT_EQ(quantizer.clippedSamples(), 0u);
}

TEST(DitheredQuantizer, IsReproducible) {
    SampleQuantizer first(16, true);
    SampleQuantizer second(16, true);
    std::vector<std::int32_t> a, b;
    for (int i = 0; i < 1000; ++i) {
        a.push_back(first.quantize(0.001f * static_cast<float>(i)));
        b.push_back(second.quantize(0.001f * static_cast<float>(i)));
    }
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace Quavelle::Host
