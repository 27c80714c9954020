#include "TestParameterTree.h"
#include "WidgetWindow.h"
#include "widgets/SSKnob.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each gesture step rounds n to single precision, so a few steps of 0.001-0.02 drift by a
// few float ulps (about 6e-8 near 1): 1e-6 is well above that and far below one step.
constexpr float kStepTolerance = 1e-6f;

// Inside the knob's body.
constexpr NSPoint kGrip{35, 40};

class KnobGestureTest : public ::testing::Test {
protected:
    std::shared_ptr<SSKnob> knob_ =
        NSObject::alloc<SSKnob>()->initWithFrame(NSMakeRect(50, 50, 70, 90), "DEPTH");
    WidgetWindow window_{knob_};
};

struct DragCase {
    float startValue;
    std::vector<NSPoint> path; // drag positions after the mouse-down at kGrip
    NSUInteger flags;
    float endValue;
};

const NSPoint kUp100[] = {{35, 65}, {35, 90}, {35, 115}, {35, 140}};

// 100 points up add 0.5 to n (0.1 with Shift); the path leaves the knob's frame, and the drag
// still reaches it, as the window keeps sending drags to the view that took the mouse-down.
const DragCase kDragCases[] = {
    {0.25f, {kUp100[0], kUp100[1], kUp100[2], kUp100[3]}, 0, 0.75f},
    {0.25f, {kUp100[0], kUp100[1], kUp100[2], kUp100[3]}, NSEventModifierFlagShift, 0.35f},
    {0.25f, {{35, 140}}, 0, 0.75f},
    {0.75f, {{35, 15}, {35, -10}, {35, -35}, {35, -60}}, 0, 0.25f},
    {0.75f, {{35, -60}}, NSEventModifierFlagShift, 0.65f},
    {0.5f, {{120, 40}, {-40, 40}}, 0, 0.5f}, // sideways: ignored
    {0.5f, {{90, 50}}, 0, 0.55f},            // only the vertical part counts
    {0.9f, {{35, 140}}, 0, 1.0f},
    {0.1f, {{35, -60}}, 0, 0.0f},
};

class KnobDrag : public KnobGestureTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(KnobDrag, MovesTheNormalizedValueByTheVerticalTravel) {
    const DragCase& c = GetParam();
    knob_->setValue(c.startValue);
    window_.mouseDown(kGrip, 1, c.flags);
    for (NSPoint at : c.path)
        window_.mouseDragged(at, c.flags);
    EXPECT_NEAR(knob_->value(), c.endValue, kStepTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobDrag, ::testing::ValuesIn(kDragCases));

TEST_F(KnobGestureTest, TravelPastAnEndIsLostAndReversingMovesAtOnce) {
    knob_->setValue(0.9f);
    window_.mouseDown(kGrip);
    window_.mouseDragged({35, 140});
    EXPECT_EQ(knob_->value(), 1.0f);
    window_.mouseDragged({35, 130});
    EXPECT_NEAR(knob_->value(), 0.95f, kStepTolerance);
}

TEST_F(KnobGestureTest, ADragOnARangeMovesInParameterUnits) {
    knob_->setMinValue(0.1f);
    knob_->setMaxValue(10);
    knob_->setValue(0.1f);
    window_.mouseDown(kGrip);
    window_.mouseDragged({35, 90});
    // n 0.25 on 0.1-10; single-precision arithmetic on a value near 2.6.
    EXPECT_NEAR(knob_->value(), 0.1f + 9.9f * 0.25f, 1e-6f);
}

TEST_F(KnobGestureTest, AMouseDownMakesItFirstResponderAndMovesNothing) {
    knob_->setValue(0.3f);
    window_.mouseDown(kGrip);
    EXPECT_EQ(window_.window().firstResponder(), knob_);
    EXPECT_EQ(knob_->value(), 0.3f);
}

TEST_F(KnobGestureTest, EachDragStartsFromItsOwnMouseDown) {
    knob_->setValue(0.5f);
    window_.mouseDown(kGrip);
    window_.mouseDragged({35, 60});
    window_.mouseUp({35, 60});
    window_.mouseDown({35, 20});
    window_.mouseDragged({35, 30});
    EXPECT_NEAR(knob_->value(), 0.65f, kStepTolerance);
}

struct ScrollCase {
    float startValue;
    std::vector<CGFloat> deltas;
    NSUInteger flags;
    float endValue;
};

// 0.02 of n per unit of deltaY, 0.005 with Shift; positive raises the value.
const ScrollCase kScrollCases[] = {
    {0.5f, {1}, 0, 0.52f},
    {0.5f, {1}, NSEventModifierFlagShift, 0.505f},
    {0.5f, {-2}, 0, 0.46f},
    {0.5f, {0.5, 0.5, 0.5}, 0, 0.53f},
    {0.5f, {-4}, NSEventModifierFlagShift, 0.48f},
    {0.99f, {1}, 0, 1.0f},
    {0.01f, {-1}, 0, 0.0f},
};

class KnobScroll : public KnobGestureTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(KnobScroll, StepsTheNormalizedValue) {
    const ScrollCase& c = GetParam();
    knob_->setValue(c.startValue);
    for (CGFloat delta : c.deltas)
        window_.scroll(kGrip, delta, c.flags);
    EXPECT_NEAR(knob_->value(), c.endValue, kStepTolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobScroll, ::testing::ValuesIn(kScrollCases));

TEST_F(KnobGestureTest, AScrollOutsideTheKnobMissesIt) {
    knob_->setValue(0.5f);
    window_.scroll({-10, 40}, 3);
    EXPECT_EQ(knob_->value(), 0.5f);
}

class KnobClicks : public KnobGestureTest {
protected:
    void SetUp() override {
        knob_->bindToParameter(rate_.parameter(0), rate_.tree);
        knob_->setValue(7);
        rate_.written.clear();
    }
    void TearDown() override { runMainQueue(); }

    TestParameterTree rate_{{{0, 0.1f, 10, 1}}};
};

TEST_F(KnobClicks, ADoubleClickResetsToTheDefaultAndWritesIt) {
    window_.click(kGrip, 1);
    EXPECT_EQ(knob_->value(), 7);
    window_.click(kGrip, 2);
    // The default 0.5 was never set and lies in the 0.1-10 range.
    EXPECT_EQ(knob_->value(), 0.5f);
    EXPECT_EQ(rate_.parameter(0)->value(), 0.5f);
    EXPECT_EQ(rate_.written, std::vector<AUValue>{0.5f});
}

TEST_F(KnobClicks, ADoubleClickClampsTheDefaultIntoTheRange) {
    knob_->setDefaultValue(20);
    window_.click(kGrip, 2);
    EXPECT_EQ(knob_->value(), 10);
    EXPECT_EQ(rate_.written, std::vector<AUValue>{10});
}

TEST_F(KnobClicks, ATripleClickResetsNothing) {
    window_.mouseDown(kGrip, 3);
    window_.mouseUp(kGrip, 3);
    EXPECT_EQ(knob_->value(), 7);
    EXPECT_TRUE(rate_.written.empty());
}

} // namespace
