#include "widgets/SSKnob.h"

#include <QuartzCore/CATextLayer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::shared_ptr<SSKnob> makeKnob(float minValue, float maxValue) {
    auto knob = NSObject::alloc<SSKnob>()->initWithFrame(NSMakeRect(0, 0, 70, 90), "MIX");
    knob->setMinValue(minValue);
    knob->setMaxValue(maxValue);
    return knob;
}

std::string shownText(const SSKnob& knob) {
    return std::dynamic_pointer_cast<CATextLayer>(knob.layer()->sublayers().at(3))->string();
}

struct ClampCase {
    float minValue, maxValue, value, stored;
    const char* shown;
};

// The upper end applies first, then the lower end; exact, as nothing is computed.
const ClampCase kClampCases[] = {
    {0, 1, 0.25f, 0.25f, "0.25"},
    {0, 1, 1.5f, 1, "1.00"},
    {0, 1, -0.5f, 0, "0.00"},
    {0, 1, kNaN, 1, "1.00"},
    {0.1f, 10, 0.5f, 0.5f, "0.50"},
    {0.1f, 10, 0, 0.1f, "0.10"},
    {0.1f, 10, 11, 10, "10.00"},
    {-1, 1, -std::numeric_limits<float>::infinity(), -1, "-1.00"},
    // minValue above maxValue: every value gives minValue.
    {2, 1, 1.5f, 2, "2.00"},
    {2, 1, 5, 2, "2.00"},
    {2, 1, 0, 2, "2.00"},
    {2, 1, kNaN, 2, "2.00"},
    // An empty range: minValue, shown as minValue.
    {0.3f, 0.3f, 0.9f, 0.3f, "0.30"},
    {0.3f, 0.3f, kNaN, 0.3f, "0.30"},
};

class KnobClamping : public ::testing::TestWithParam<ClampCase> {};

TEST_P(KnobClamping, KeepsSetValuesInTheRange) {
    const ClampCase& c = GetParam();
    const auto knob = makeKnob(c.minValue, c.maxValue);
    knob->setValue(c.value);
    EXPECT_EQ(knob->value(), c.stored);
    EXPECT_EQ(shownText(*knob), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobClamping, ::testing::ValuesIn(kClampCases));

TEST(KnobNormalizedValue, IsZeroForAnEmptyRangeWithThePointerAtTheMinimum) {
    const auto knob = makeKnob(0.3f, 0.3f);
    knob->setValue(0.3f);
    EXPECT_EQ(knob->normalizedValue(), 0.0f);
    const auto t = knob->layer()->sublayers().at(1)->transform();
    // Rotated by +120 degrees; 1e-12 covers the sine and cosine of the math library.
    EXPECT_NEAR(t.m11, std::cos(2 * std::numbers::pi / 3), 1e-12);
    EXPECT_NEAR(t.m12, std::sin(2 * std::numbers::pi / 3), 1e-12);
}

TEST(KnobNormalizedValue, FollowsTheRange) {
    const auto knob = makeKnob(2, 6);
    knob->setValue(3);
    EXPECT_EQ(knob->normalizedValue(), 0.25f);
    knob->setMaxValue(4);
    EXPECT_EQ(knob->normalizedValue(), 0.5f);
}

struct NormalizedCase {
    float m;
    float value;
};

// The result is clamped, m itself is not. Exact: each value is a float that the arithmetic
// min + (max - min) * m reaches without rounding on the 2-6 range.
const NormalizedCase kNormalizedCases[] = {
    {0.0f, 2}, {0.25f, 3}, {1.0f, 6}, {1.5f, 6}, {-1.0f, 2}, {kNaN, 6},
};

class KnobSetNormalizedValue : public ::testing::TestWithParam<NormalizedCase> {};

TEST_P(KnobSetNormalizedValue, MapsOntoTheRangeThenClamps) {
    const auto knob = makeKnob(2, 6);
    knob->setNormalizedValue(GetParam().m);
    EXPECT_EQ(knob->value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobSetNormalizedValue, ::testing::ValuesIn(kNormalizedCases));

TEST(KnobRange, NewEndsTakeEffectAtTheNextValueChange) {
    const auto knob = makeKnob(0, 1);
    knob->setValue(0.8f);
    knob->setMaxValue(0.5f);
    EXPECT_EQ(knob->value(), 0.8f);
    EXPECT_EQ(shownText(*knob), "0.80");
    knob->setValue(0.8f);
    EXPECT_EQ(knob->value(), 0.5f);
    EXPECT_EQ(shownText(*knob), "0.50");
}

} // namespace
