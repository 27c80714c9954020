/*
 * Checks how a window hands mouse and scroll events to its view tree, how the first responder
 * changes, and how points convert between views. Recording views log each event they handle with
 * its location converted to their own coordinates, so a test sends events in window coordinates
 * and then reads who received what. The fixture builds a new window and views for each test, so a
 * gesture or first responder cannot carry over.
 */
#include <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Received {
    NSEventType type;
    NSPoint location; // in the receiving view's coordinates
    NSInteger clickCount;
    NSUInteger modifiers;
    CGFloat deltaY;
};

class RecordingView : public NSView {
public:
    // Passes the frame to the base initialiser and returns null if that fails, before the name is
    // stored. On success it hands back the shared pointer with the derived type, which lets tests
    // reach `received`.
    std::shared_ptr<RecordingView> initWithFrame(NSRect frame, std::string name) {
        if (!NSView::initWithFrame(frame))
            return nullptr;
        name_ = std::move(name);
        return self<RecordingView>();
    }
    const std::string& name() const { return name_; }

    void mouseDown(const NSEvent& event) override { record(event); }
    void mouseDragged(const NSEvent& event) override { record(event); }
    void mouseUp(const NSEvent& event) override { record(event); }
    void scrollWheel(const NSEvent& event) override { record(event); }
    // Lets a mouse down make this view first responder, unlike the content view, which refuses in
    // the test further down.
    bool acceptsFirstResponder() const override { return true; }

    std::vector<Received> received;

private:
    void record(const NSEvent& event) {
        // A null source view means the point is in window coordinates. For A, whose origin is (10,
        // 10), window point (35, 35) is stored as (25, 25).
        received.push_back({event.type(), convertPoint(event.locationInWindow(), nullptr),
                            event.clickCount(), event.modifierFlags(), event.deltaY()});
    }
    std::string name_;
};

// Window 100 x 100. A at (10, 10, 30, 30) holds C at (5, 5, 10, 10), i.e. window (15..25);
// B at (50, 10, 30, 30).
class EventRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 100, 100));
        a_ = NSObject::alloc<RecordingView>()->initWithFrame(NSMakeRect(10, 10, 30, 30), "A");
        b_ = NSObject::alloc<RecordingView>()->initWithFrame(NSMakeRect(50, 10, 30, 30), "B");
        c_ = NSObject::alloc<RecordingView>()->initWithFrame(NSMakeRect(5, 5, 10, 10), "C");
        a_->addSubview(c_);
        window_->contentView()->addSubview(a_);
        window_->contentView()->addSubview(b_);
    }

    // Coordinates are window coordinates, and events enter through the window so that its routing
    // is what gets tested.
    void send(NSEventType type, CGFloat x, CGFloat y, NSInteger clicks = 1, NSUInteger flags = 0) {
        window_->sendEvent(NSEvent::mouseEvent(type, NSMakePoint(x, y), clicks, flags));
    }

    std::shared_ptr<NSWindow> window_;
    std::shared_ptr<RecordingView> a_, b_, c_;
};

// The mouse down at (35, 35) lies in A but beyond C, which ends at 25. From then on A owns the
// gesture until the mouse up, wherever the pointer goes.
TEST_F(EventRoutingTest, DragsAndMouseUpGoToTheViewThatTookTheMouseDown) {
    send(NSEventTypeLeftMouseDown, 35, 35);
    send(NSEventTypeLeftMouseDragged, 60, 20);   // over B
    send(NSEventTypeLeftMouseDragged, 200, 200); // outside the window
    send(NSEventTypeLeftMouseUp, 65, 25);        // over B
    ASSERT_EQ(a_->received.size(), 4u);
    const NSEventType types[] = {NSEventTypeLeftMouseDown, NSEventTypeLeftMouseDragged,
                                 NSEventTypeLeftMouseDragged, NSEventTypeLeftMouseUp};
    // Each is the window point minus A's origin of (10, 10), with no clamping to the view: (200,
    // 200) becomes (190, 190).
    const NSPoint local[] = {{25, 25}, {50, 10}, {190, 190}, {55, 15}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a_->received[i].type, types[i]) << i;
        EXPECT_EQ(a_->received[i].location, local[i]) << i;
    }
    EXPECT_TRUE(b_->received.empty());
    EXPECT_TRUE(c_->received.empty());

    // The gesture is over: a later drag has no target.
    send(NSEventTypeLeftMouseDragged, 35, 35);
    EXPECT_EQ(a_->received.size(), 4u);
}

// Frames are half-open. B covers x from 50 up to but not including 80, so 79 hits and 80 misses; x
// = 45 falls in the gap between A, which ends at 40, and B.
TEST_F(EventRoutingTest, MouseDownAndScrollGoToTheDeepestVisibleViewUnderThePointer) {
    struct Case {
        NSPoint point;
        bool hideC;
        RecordingView* expected;
    };
    const Case cases[] = {
        {{20, 20}, false, c_.get()}, {{20, 20}, true, a_.get()}, {{12, 38}, false, a_.get()},
        {{79, 39}, false, b_.get()}, {{80, 20}, false, nullptr}, // B's right edge is outside
        {{45, 20}, false, nullptr},
    };
    for (const auto& test : cases) {
        // The views are shared by all cases, so records from the previous case have to go first.
        for (auto* view : {a_.get(), b_.get(), c_.get()})
            view->received.clear();
        // Set in every case, which also shows C again after the case that hid it. With C hidden,
        // (20, 20) falls through to A.
        c_->setHidden(test.hideC);
        // The scroll is sent before the click, and the indices checked below depend on that order.
        window_->sendEvent(NSEvent::scrollWheelEvent(test.point, 1.5, NSEventModifierFlagShift));
        send(NSEventTypeLeftMouseDown, test.point.x, test.point.y);
        send(NSEventTypeLeftMouseUp, test.point.x, test.point.y);
        for (auto* view : {a_.get(), b_.get(), c_.get()}) {
            const std::string where = view->name() + " at " + std::to_string(test.point.x) + "," +
                                      std::to_string(test.point.y);
            if (view == test.expected) {
                // An assertion rather than an expectation, because the lines below index into the
                // vector.
                ASSERT_EQ(view->received.size(), 3u) << where;
                EXPECT_EQ(view->received[0].type, NSEventTypeScrollWheel) << where;
                EXPECT_EQ(view->received[0].deltaY, 1.5) << where;
                EXPECT_EQ(view->received[0].modifiers, NSEventModifierFlagShift) << where;
                EXPECT_EQ(view->received[1].type, NSEventTypeLeftMouseDown) << where;
            } else {
                EXPECT_TRUE(view->received.empty()) << where;
            }
        }
    }
}

// B's origin is (50, 10), so window point (60, 20) arrives as (10, 10).
TEST_F(EventRoutingTest, ClickCountAndModifiersArriveUnchanged) {
    send(NSEventTypeLeftMouseDown, 60, 20, 2, NSEventModifierFlagShift | NSEventModifierFlagOption);
    ASSERT_EQ(b_->received.size(), 1u);
    EXPECT_EQ(b_->received[0].clickCount, 2);
    EXPECT_TRUE(b_->received[0].modifiers & NSEventModifierFlagShift);
    EXPECT_EQ(b_->received[0].location, NSMakePoint(10, 10));
}

// The plain view covers (52..57, 12..17) in the window and does not handle the mouse down itself.
// B receives it with the point in B's coordinates, (54 - 50, 14 - 10), not in those of the view
// that was hit.
TEST_F(EventRoutingTest, UnhandledEventsTravelUpToTheSuperview) {
    auto plain = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(2, 2, 5, 5));
    b_->addSubview(plain);
    send(NSEventTypeLeftMouseDown, 54, 14);
    ASSERT_EQ(b_->received.size(), 1u);
    EXPECT_EQ(b_->received[0].location, NSMakePoint(4, 4));
}

TEST_F(EventRoutingTest, AMouseDownMakesAWillingViewFirstResponder) {
    EXPECT_EQ(window_->firstResponder(), nullptr);
    send(NSEventTypeLeftMouseDown, 60, 20);
    EXPECT_EQ(window_->firstResponder(), b_);
    // A refused request must leave the current first responder in place.
    EXPECT_FALSE(window_->makeFirstResponder(window_->contentView()));
    EXPECT_EQ(window_->firstResponder(), b_);
}

TEST(ViewGeometry, ConvertPointBetweenViewsAndTheWindow) {
    auto window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 100, 80));
    auto outer = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(10, 20, 50, 50));
    auto inner = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(5, 6, 10, 10));
    outer->addSubview(inner);
    window->contentView()->addSubview(outer);
    EXPECT_EQ(window->contentView()->frame(), NSMakeRect(0, 0, 100, 80));
    // Window to inner: 16 - 10 - 5 = 1 and 27 - 20 - 6 = 1.
    EXPECT_EQ(inner->convertPoint(NSMakePoint(16, 27), nullptr), NSMakePoint(1, 1));
    // The second argument is the view the point comes from, so inner's (1, 1) becomes (1 + 5, 1 +
    // 6) in outer.
    EXPECT_EQ(outer->convertPoint(NSMakePoint(1, 1), inner), NSMakePoint(6, 7));
    EXPECT_EQ(inner->window(), window);
    // Removal must clear both links upwards, to the window and to the superview, as well as
    // outer's list of children.
    inner->removeFromSuperview();
    EXPECT_EQ(inner->window(), nullptr);
    EXPECT_EQ(inner->superview(), nullptr);
    EXPECT_TRUE(outer->subviews().empty());
}

} // namespace
