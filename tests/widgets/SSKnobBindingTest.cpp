/*
 * Checks how a knob follows a parameter and writes back to it, and what becomes of its observer
 * when the binding, tree, parameter or knob goes away. A change reaches a bound knob when the main
 * queue runs, so the tests set a parameter, call runMainQueue and then compare value, text and
 * pointer. Values the tests set with a null originator stay out of the tree's written list, which
 * leaves the knob's own writes there. Observer counts tell which tree an observer was removed
 * from.
 */
#include "LayerLookup.h"
#include "TestParameterTree.h"
#include "WidgetWindow.h"
#include "widgets/SSKnob.h"

#include <QuartzCore/CATextLayer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr AUParameterAddress kRate = 0;
constexpr AUParameterAddress kMix = 3;

std::shared_ptr<SSKnob> makeKnob() {
    return NSObject::alloc<SSKnob>()->initWithFrame(NSMakeRect(50, 50, 70, 90), "KNOB");
}

// Relies on the order of the knob's sublayers: the body that turns is at index 1. A missing layer
// throws from at().
std::shared_ptr<CALayer> bodyOf(const SSKnob& knob) {
    return knob.layer()->sublayers().at(1);
}

// The value text is at index 3. A layer of another type there gives null, which the callers
// dereference unchecked.
std::shared_ptr<CATextLayer> valueTextOf(const SSKnob& knob) {
    return std::dynamic_pointer_cast<CATextLayer>(knob.layer()->sublayers().at(3));
}

// Pointer direction after rotation by 2pi/3 - 4pi/3 n; 1e-12 covers double arithmetic and
// the math library's sine and cosine.
void expectPointer(const SSKnob& knob, double degrees) {
    // Degrees are measured from the x axis, and the pointer stands at 210 - 240 n: n = 0.75 gives
    // 30, n = 1.25 gives -90 and n = -0.25 gives 270.
    const CGPoint up = upAfter(bodyOf(knob)->transform());
    EXPECT_NEAR(up.x, std::cos(degrees * std::numbers::pi / 180), 1e-12);
    EXPECT_NEAR(up.y, std::sin(degrees * std::numbers::pi / 180), 1e-12);
}

class KnobBindingTest : public ::testing::Test {
protected:
    void SetUp() override { NSRunLoop::mainRunLoop()->useTestClock(); }
    // Runs before the fixture's members are destroyed, so changes still queued are delivered while
    // params_ exists and none are left for the next test.
    void TearDown() override { runMainQueue(); }

    // Rate 0.1-10 at 1, Mix 0-1 at 0.5, as the editor's tree has them.
    TestParameterTree params_{{{kRate, 0.1f, 10, 1}, {kMix, 0, 1, 0.5f}}};
    std::shared_ptr<SSKnob> knob_ = makeKnob();
};

TEST_F(KnobBindingTest, TakesRangeAndValueFromTheParameterAndWritesNothing) {
    knob_->bindToParameter(params_.parameter(kRate), params_.tree);
    EXPECT_EQ(knob_->parameter(), params_.parameter(kRate));
    EXPECT_EQ(knob_->parameterTree(), params_.tree);
    EXPECT_EQ(knob_->minValue(), 0.1f);
    EXPECT_EQ(knob_->maxValue(), 10);
    EXPECT_EQ(knob_->value(), 1);
    // Binding takes the range and the value but leaves the default: it stays 0.5 although the
    // parameter stands at 1.
    EXPECT_EQ(knob_->defaultValue(), 0.5f);
    EXPECT_EQ(valueTextOf(*knob_)->string(), "1.00");
    EXPECT_TRUE(params_.written.empty());
}

TEST_F(KnobBindingTest, AnOutOfRangeValueAtBindingIsShownUnclampedBeyondTheEnd) {
    // Set before binding, so this value arrives through the read at binding and not through the
    // observer.
    params_.parameter(kMix)->setValue(1.25f, nullptr);
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    EXPECT_EQ(knob_->value(), 1.25f);
    EXPECT_EQ(knob_->normalizedValue(), 1.25f);
    EXPECT_EQ(valueTextOf(*knob_)->string(), "1.25");
    // A quarter of the range past four o'clock: straight down.
    expectPointer(*knob_, -90);
    EXPECT_TRUE(params_.written.empty());
}

TEST_F(KnobBindingTest, AnOutOfRangeValueFromTheObserverIsShownUnclamped) {
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    params_.parameter(kMix)->setValue(-0.25f, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), -0.25f);
    EXPECT_EQ(valueTextOf(*knob_)->string(), "-0.25");
    // A quarter of the range before eight o'clock: straight down as well.
    expectPointer(*knob_, 270);
    // The parameter keeps the value too: the knob does not write a corrected one back.
    EXPECT_EQ(params_.parameter(kMix)->value(), -0.25f);
    EXPECT_TRUE(params_.written.empty());
}

TEST_F(KnobBindingTest, AUserChangeIsWrittenOnceAndNotEchoed) {
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    WidgetWindow window(knob_);
    window.mouseDown({35, 40});
    // 50 points up at 0.5 per 100 points add 0.25, taking 0.5 to 0.75.
    window.mouseDragged({35, 90});
    EXPECT_EQ(knob_->value(), 0.75f);
    EXPECT_EQ(params_.parameter(kMix)->value(), 0.75f);
    // Gives an echo of the knob's own write the chance to arrive; it must neither move the knob
    // nor cause a second write.
    runMainQueue();
    EXPECT_EQ(knob_->value(), 0.75f);
    EXPECT_EQ(params_.written, std::vector<AUValue>{0.75f});
}

TEST_F(KnobBindingTest, TwoKnobsOnOneParameterFollowEachOtherOneMainQueueTurnLater) {
    auto other = makeKnob();
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    other->bindToParameter(params_.parameter(kMix), params_.tree);
    WidgetWindow window(knob_);
    WidgetWindow otherWindow(other);

    window.mouseDown({35, 40});
    window.mouseDragged({35, 90});
    EXPECT_EQ(knob_->value(), 0.75f);
    // The parameter already holds 0.75, but the other knob learns of it only from the main queue.
    EXPECT_EQ(other->value(), 0.5f);
    runMainQueue();
    EXPECT_EQ(other->value(), 0.75f);
    EXPECT_EQ(valueTextOf(*other)->string(), "0.75");
    expectPointer(*other, 30);

    // Scrolling by -5 at 0.02 per unit takes 0.1 off the 0.75 the other knob has just received.
    otherWindow.scroll({35, 40}, -5);
    EXPECT_EQ(knob_->value(), 0.75f);
    runMainQueue();
    EXPECT_NEAR(knob_->value(), 0.65f, 1e-6f); // n + deltaY * 0.02 rounded to float
    // Exact equality holds although 0.65 is only approximate: the same float went through the
    // parameter from one knob to the other.
    EXPECT_EQ(knob_->value(), other->value());
    // Each change was written once, by the knob that made it.
    ASSERT_EQ(params_.written.size(), 2u);
    EXPECT_EQ(params_.written[1], other->value());
}

// One change to a parameter in the tree, and whether a knob bound to Mix should move for it.
struct ObserverCallCase {
    const char* name;
    AUParameterAddress address;
    AUValue value; // NaN: the knob's current value
    bool moves;
};

const ObserverCallCase kObserverCalls[] = {
    {"another address", kRate, 5, false},
    {"the knob's own value", kMix, NAN, false},
    {"a new value", kMix, 0.2f, true},
};

class KnobObserverCall : public KnobBindingTest,
                         public ::testing::WithParamInterface<ObserverCallCase> {};

// Looks at the layers' change logs as well as the value, so setting a layer again to what it
// already shows would count as a move.
TEST_P(KnobObserverCall, MovesTheKnobOnlyForItsAddressAndANewValue) {
    const ObserverCallCase& c = GetParam();
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    knob_->setValue(0.4f);
    // Delivers what the 0.4 set off before the logs are cleared, so that they hold only the
    // effects of the change under test.
    runMainQueue();
    bodyOf(*knob_)->clearChangeLog();
    valueTextOf(*knob_)->clearChangeLog();

    // NaN stands for the knob's value at this moment, 0.4, which cannot be written in the table
    // beforehand as the knob's own.
    params_.parameter(c.address)->setValue(std::isnan(c.value) ? knob_->value() : c.value, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), c.moves ? c.value : 0.4f);
    EXPECT_EQ(bodyOf(*knob_)->lastChange("transform").has_value(), c.moves);
    EXPECT_EQ(valueTextOf(*knob_)->lastChange("string").has_value(), c.moves);
    // The only write is the 0.4 from setValue above; following the parameter adds none.
    EXPECT_EQ(params_.written, std::vector<AUValue>{0.4f});
}

INSTANTIATE_TEST_SUITE_P(Calls, KnobObserverCall, ::testing::ValuesIn(kObserverCalls),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "the
                             // knob's own value" becomes "theknobsownvalue".
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             std::erase(name, '\'');
                             return name;
                         });

TEST_F(KnobBindingTest, RebindingDropsThePreviousObserver) {
    TestParameterTree second{{{kMix, 0, 1, 0.2f}}};
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    knob_->bindToParameter(second.parameter(kMix), second.tree);
    EXPECT_EQ(knob_->value(), 0.2f);
    // The observer has moved: one fewer in the old tree, one in the new.
    EXPECT_EQ(params_.tree->observerCount(), 0u);
    EXPECT_EQ(second.tree->observerCount(), 1u);

    // The old parameter still exists and has the same address, so only a removed observer keeps
    // 0.9 from the knob.
    params_.parameter(kMix)->setValue(0.9f, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), 0.2f);

    second.parameter(kMix)->setValue(0.6f, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), 0.6f);
}

TEST_F(KnobBindingTest, SetParameterTreeOnlyStoresAndSetParameterBindsWithinIt) {
    knob_->setParameterTree(params_.tree);
    EXPECT_EQ(knob_->parameterTree(), params_.tree);
    EXPECT_FALSE(knob_->parameter());
    // Storing a tree reads nothing from it: the range ends at 1 and the value stays 0.5, as in an
    // unbound knob, and no observer follows the change to 0.9.
    EXPECT_EQ(knob_->maxValue(), 1);
    params_.parameter(kMix)->setValue(0.9f, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), 0.5f);

    // Uses the tree stored above, so this call alone both reads the parameter and starts observing
    // it.
    knob_->setParameter(params_.parameter(kRate));
    EXPECT_EQ(knob_->parameter(), params_.parameter(kRate));
    EXPECT_EQ(knob_->value(), 1);
    params_.parameter(kRate)->setValue(2, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), 2);
}

// A knob whose stored tree was replaced must still remove its observer from the tree that
// issued it, and must not remove another observer that happens to carry the same token in the
// new tree.
TEST_F(KnobBindingTest, RebindingAfterANewStoredTreeRemovesFromTheObservedTree) {
    TestParameterTree second{{{kMix, 0, 1, 0.2f}}};
    auto other = makeKnob();
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    other->bindToParameter(second.parameter(kMix), second.tree);

    // From here the stored tree differs from the observed one: the knob stores second while its
    // observer is still in params_.
    knob_->setParameterTree(second.tree);
    knob_->bindToParameter(nullptr, nullptr);
    EXPECT_EQ(params_.tree->observerCount(), 0u);
    // The observer left here belongs to the other knob, which must go on following its parameter.
    EXPECT_EQ(second.tree->observerCount(), 1u);

    second.parameter(kMix)->setValue(0.7f, nullptr);
    params_.parameter(kMix)->setValue(0.9f, nullptr);
    runMainQueue();
    EXPECT_EQ(other->value(), 0.7f);
    // Unbinding kept the 0.5 read from params_, and the later 0.9 did not arrive.
    EXPECT_EQ(knob_->value(), 0.5f);
}

// Which of the two arguments to bindToParameter are given; in each case at least one is null.
struct UnbindCase {
    const char* name;
    bool withParameter;
    bool withTree;
};

const UnbindCase kUnbindCases[] = {
    {"NoParameter", false, true}, {"NoTree", true, false}, {"Neither", false, false}};

class KnobUnbind : public KnobBindingTest, public ::testing::WithParamInterface<UnbindCase> {};

// Either null is enough to end the observing, yet whatever was passed is stored and can be read
// back.
TEST_P(KnobUnbind, LeavesTheKnobWithItsValueAndDisplayAndNoObserver) {
    const UnbindCase& c = GetParam();
    knob_->bindToParameter(params_.parameter(kRate), params_.tree);
    // 3 differs from the parameter's initial 1 and lies outside Mix's range, so a reset or a
    // switch to the new range would show.
    knob_->setValue(3);
    runMainQueue();

    const auto newParameter = c.withParameter ? params_.parameter(kMix) : nullptr;
    knob_->bindToParameter(newParameter, c.withTree ? params_.tree : nullptr);
    EXPECT_EQ(knob_->parameter(), newParameter);
    EXPECT_EQ(knob_->parameterTree(), c.withTree ? params_.tree : nullptr);
    EXPECT_EQ(knob_->value(), 3);
    // Still Rate's upper end: the range of a parameter given without a tree is not taken over.
    EXPECT_EQ(knob_->maxValue(), 10);
    EXPECT_EQ(valueTextOf(*knob_)->string(), "3.00");
    EXPECT_EQ(params_.tree->observerCount(), 0u);

    // Changes both the old parameter and the one that may have been passed, as neither may move
    // the knob now.
    params_.parameter(kRate)->setValue(6, nullptr);
    params_.parameter(kMix)->setValue(0.1f, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobUnbind, ::testing::ValuesIn(kUnbindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KnobBindingTest, AGoneTreeAtRebindingIsLeftAlone) {
    auto gone = std::make_unique<TestParameterTree>(
        std::vector<TestParameterTree::Row>{{kMix, 0, 1, 0.8f}});
    knob_->bindToParameter(gone->parameter(kMix), gone->tree);
    // Frees the tree while the knob is bound to it. The null tree on the next line shows that the
    // knob holds no owning reference.
    gone.reset();
    EXPECT_FALSE(knob_->parameterTree());

    // Rebinding would normally remove the old observer first, but here the tree that issued it no
    // longer exists.
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    params_.parameter(kMix)->setValue(0.3f, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), 0.3f);
}

TEST_F(KnobBindingTest, AGoneParameterStillLetsTheKnobMoveAndWritesNothing) {
    auto gone = std::make_unique<TestParameterTree>(
        std::vector<TestParameterTree::Row>{{kRate, 0.1f, 10, 1}});
    knob_->bindToParameter(gone->parameter(kRate), gone->tree);
    // Nothing else holds the parameter, so it goes with its tree and the knob has nowhere to
    // write.
    gone.reset();
    EXPECT_FALSE(knob_->parameter());

    knob_->setValue(4);
    EXPECT_EQ(knob_->value(), 4);
    EXPECT_EQ(valueTextOf(*knob_)->string(), "4.00");
}

TEST_F(KnobBindingTest, AParameterOutlivingItsTreeIsWrittenButNoLongerObserved) {
    auto gone = std::make_unique<TestParameterTree>(
        std::vector<TestParameterTree::Row>{{kRate, 0.1f, 10, 1}});
    // This copy keeps the parameter alive after its tree has gone.
    const auto parameter = gone->parameter(kRate);
    knob_->bindToParameter(parameter, gone->tree);
    gone.reset();

    // The write goes through the parameter itself, so it still arrives without the tree.
    knob_->setValue(4);
    EXPECT_EQ(parameter->value(), 4);
    // Notifications come from the tree, so this change has no way to the knob, which stays at 4.
    parameter->setValue(2, nullptr);
    runMainQueue();
    EXPECT_EQ(knob_->value(), 4);
}

TEST_F(KnobBindingTest, AKnobFreedWithAChangeOnTheWayIsSkipped) {
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    // Leaves a change waiting in the main queue, which must outlast the knob.
    params_.parameter(kMix)->setValue(0.9f, nullptr);
    std::weak_ptr<SSKnob> freed = knob_;
    knob_.reset();
    // Shows that the waiting change does not own the knob; when the queue runs it has to find the
    // knob gone and do nothing.
    EXPECT_TRUE(freed.expired());
    runMainQueue();
    EXPECT_EQ(params_.parameter(kMix)->value(), 0.9f);
}

TEST_F(KnobBindingTest, AFreedKnobRemovesItsObserver) {
    auto other = makeKnob();
    knob_->bindToParameter(params_.parameter(kMix), params_.tree);
    other->bindToParameter(params_.parameter(kMix), params_.tree);
    EXPECT_EQ(params_.tree->observerCount(), 2u);
    // Two observers watch the same address, so the knob has to remove its own and leave the
    // other's working.
    knob_.reset();
    EXPECT_EQ(params_.tree->observerCount(), 1u);
    params_.parameter(kMix)->setValue(0.9f, nullptr);
    runMainQueue();
    EXPECT_EQ(other->value(), 0.9f);
}

// Its own tree is gone, so nothing is removed anywhere: not from the tree it stores now,
// where another knob's observer carries the same token.
TEST_F(KnobBindingTest, AKnobFreedAfterItsTreeRemovesNothingElsewhere) {
    auto gone = std::make_unique<TestParameterTree>(
        std::vector<TestParameterTree::Row>{{kMix, 0, 1, 0.5f}});
    TestParameterTree second{{{kMix, 0, 1, 0.2f}}};
    auto other = makeKnob();
    knob_->bindToParameter(gone->parameter(kMix), gone->tree);
    other->bindToParameter(second.parameter(kMix), second.tree);
    // Sets the trap: the stored tree is alive but did not issue the knob's token, and the tree
    // that did is about to go.
    knob_->setParameterTree(second.tree);
    gone.reset();

    knob_.reset();
    // A count of 0 would mean that the freed knob had used its token on the wrong tree and
    // silenced the other knob.
    EXPECT_EQ(second.tree->observerCount(), 1u);
    second.parameter(kMix)->setValue(0.7f, nullptr);
    runMainQueue();
    EXPECT_EQ(other->value(), 0.7f);
}

} // namespace
