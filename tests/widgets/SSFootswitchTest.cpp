/*
 * Drives a footswitch with clicks in a window and with changes to its parameter, then compares its
 * state, the values it wrote and the states it reported. Clicks act at once, while a parameter
 * change shows only after runMainQueue. The fixture starts unbound, so a test calls bind when it
 * needs the parameter.
 */
#include "widgets/SSFootswitch.h"

#include "TestParameterTree.h"
#include "WidgetWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 64 x 64 switch: its round face has radius 32 about (32, 32).
constexpr NSPoint kCentre{32, 32};
// 31 points above the centre, just within the radius of 32.
constexpr NSPoint kOnRim{32, 63};
// Inside the square, outside the face.
constexpr NSPoint kCorner{3, 3};
// Outside the whole 64 x 64 square, for a release that leaves the view.
constexpr NSPoint kOutside{90, 90};

class FootswitchTest : public ::testing::Test {
protected:
    FootswitchTest() {
        // Installed before any binding, so a state change caused by binding itself is recorded
        // too.
        footswitch_->setOnStateChange([this](bool on) { states_.push_back(on); });
    }

    void bind() { footswitch_->bindToParameter(tree_.parameter(7), tree_.tree); }

    std::shared_ptr<SSFootswitch> footswitch_ =
        NSObject::alloc<SSFootswitch>()->initWithFrame(NSMakeRect(168, 158, 64, 64));
    WidgetWindow window_{footswitch_, NSMakeSize(400, 640)};
    // One parameter at address 7, ranging from 0 to 1 and starting at 0, which is off.
    TestParameterTree tree_{{{7, 0, 1, 0}}};
    std::vector<bool> states_;
};

TEST_F(FootswitchTest, DrawsNothingOfItsOwn) {
    EXPECT_FALSE(footswitch_->wantsLayer());
    EXPECT_TRUE(footswitch_->subviews().empty());
    EXPECT_FALSE(footswitch_->isOn());
}

TEST_F(FootswitchTest, EachClickOnTheFaceFlipsItAndWritesTheParameter) {
    bind();
    window_.click(kCentre);
    EXPECT_TRUE(footswitch_->isOn());
    window_.click(kOnRim);
    EXPECT_FALSE(footswitch_->isOn());
    EXPECT_EQ(tree_.written, (std::vector<AUValue>{1.0f, 0.0f}));
    EXPECT_EQ(states_, (std::vector<bool>{true, false}));

    // Its own writes come back from the tree and change nothing.
    runMainQueue();
    EXPECT_EQ(states_, (std::vector<bool>{true, false}));
    EXPECT_EQ(tree_.written.size(), 2u);
}

TEST_F(FootswitchTest, OnlyAPressAndAReleaseBothOnTheFaceCount) {
    bind();
    struct Case {
        NSPoint down, up;
    };
    // The cases share one switch with no reset between them, so each relies on the one before
    // having left it off.
    for (const Case& c : {Case{kCorner, kCorner}, Case{kCentre, kCorner}, Case{kCorner, kCentre},
                          Case{kCentre, kOutside}}) {
        SCOPED_TRACE(testing::Message()
                     << c.down.x << "," << c.down.y << " -> " << c.up.x << "," << c.up.y);
        window_.mouseDown(c.down);
        window_.mouseUp(c.up);
        EXPECT_FALSE(footswitch_->isOn());
    }
    EXPECT_TRUE(tree_.written.empty());
    EXPECT_TRUE(states_.empty());
}

TEST_F(FootswitchTest, FollowsTheParameterOneMainQueueTurnLater) {
    // Set before binding, so the switch has to read the value itself: no observer exists yet to
    // tell it.
    tree_.parameter(7)->setValue(1.0f, nullptr);
    bind();
    // Bound, it shows the parameter's state at once.
    EXPECT_TRUE(footswitch_->isOn());
    EXPECT_EQ(states_, (std::vector<bool>{true}));

    tree_.parameter(7)->setValue(0.0f, nullptr);
    // The change is still waiting in the main queue, so the old state shows.
    EXPECT_TRUE(footswitch_->isOn());
    runMainQueue();
    EXPECT_FALSE(footswitch_->isOn());
    // A value that leaves the state as it is tells nobody.
    tree_.parameter(7)->setValue(0.25f, nullptr);
    runMainQueue();
    EXPECT_EQ(states_, (std::vector<bool>{true, false}));
    // Values set here with a null originator are not listed in written, so an empty list means the
    // switch echoed nothing back.
    EXPECT_TRUE(tree_.written.empty());
}

TEST_F(FootswitchTest, UnboundItStillFlipsAndWritesNothing) {
    window_.click(kCentre);
    EXPECT_TRUE(footswitch_->isOn());
    bind();
    // Bound again to a parameter that says off.
    EXPECT_FALSE(footswitch_->isOn());
    // A null parameter unbinds even though a tree is given. The click then turns the switch on
    // from off, and the parameter's 0 no longer reaches it.
    footswitch_->bindToParameter(nullptr, tree_.tree);
    window_.click(kCentre);
    tree_.parameter(7)->setValue(0.0f, nullptr);
    runMainQueue();
    EXPECT_TRUE(footswitch_->isOn());
    EXPECT_TRUE(tree_.written.empty());
    EXPECT_EQ(tree_.tree->observerCount(), 0u);
}

TEST_F(FootswitchTest, GoingAwayRemovesItsObserver) {
    auto alone = NSObject::alloc<SSFootswitch>()->initWithFrame(NSMakeRect(0, 0, 64, 64));
    alone->bindToParameter(tree_.parameter(7), tree_.tree);
    EXPECT_EQ(tree_.tree->observerCount(), 1u);
    // The count can only drop if this was the last reference, so neither the tree nor the observer
    // may keep the switch alive.
    alone.reset();
    EXPECT_EQ(tree_.tree->observerCount(), 0u);
}

} // namespace
