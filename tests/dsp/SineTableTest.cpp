// The table sine against the library's: the block renderer's sweep and drift values come from
// it, so it must agree with std::sin of the rounded product 2 pi x to the last bits of a double.
#include "dsp/SineTable.h"

#include "dsp/ChorusConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Quavelle::test {
namespace {

// Every 397th float phase sum in 0..1.75 (the range of offset + phase) plus the grid points and
// their neighbours, where the split changes sides.
TEST(SineTable, AgreesWithTheLibrarySineToTheLastBitsOfADouble) {
    const SineTable& table = SineTable::get();
    double largest = 0.0;
    int unitMismatches = 0;
    int checked = 0;
    auto check = [&](float phase) {
        const double x = phase;
        const double expected = std::sin(x * kTwoPi);
        const double got = table.sinCycles(x);
        largest = std::max(largest, std::fabs(got - expected));
        // The value the engine keeps: 0.5 + 0.5 sin, rounded to single precision.
        const float unitExpected = static_cast<float>(0.5 * expected + 0.5);
        const float unitGot = static_cast<float>(0.5 * got + 0.5);
        if (unitGot != unitExpected) {
            ++unitMismatches;
            EXPECT_EQ(std::fabs(std::nextafter(unitExpected, unitGot) - unitGot), 0.0f)
                << "more than one ulp apart at phase " << phase;
        }
        ++checked;
    };
    std::uint32_t bits = 0;
    for (float p = 0.0f; p < 1.75f;) {
        check(p);
        std::memcpy(&bits, &p, sizeof(bits));
        bits += 397;
        std::memcpy(&p, &bits, sizeof(bits));
    }
    for (int j = 0; j <= 2 * SineTable::kSize; ++j) {
        const float grid = static_cast<float>(j) / SineTable::kSize;
        check(grid);
        check(std::nextafter(grid, 2.0f));
        check(std::nextafter(grid, -1.0f));
    }
    // The library's argument 2 pi x is rounded to a double, up to 8.9e-16 off near 11
    // radians; the table's split is exact. Both are otherwise within an ulp of the true sine.
    EXPECT_LE(largest, 2e-15);
    // A rounding to single precision flips only where the double lands within about 1e-16 of
    // a rounding boundary: none were seen in eleven million phases; allow a few.
    EXPECT_LE(unitMismatches, checked / 100000) << "of " << checked;
}

TEST(SineTable, NegativePhasesAndNotANumber) {
    const SineTable& table = SineTable::get();
    for (float p : {-0.3f, -1.0f, -1234.5678f, 1000.125f})
        EXPECT_NEAR(table.sinCycles(p), std::sin(static_cast<double>(p) * kTwoPi), 1e-12)
            << "phase " << p << " (tolerance: the library's own error grows with the argument)";
    EXPECT_TRUE(std::isnan(table.sinCycles(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace Quavelle::test
