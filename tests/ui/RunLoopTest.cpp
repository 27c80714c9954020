// The main run loop on its test clock. Times are whole nanoseconds inside the loop, so due
// times come out exactly as k / 20 seconds for a 0.05 s timer.

#include <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The main run loop is one object shared by the whole process, so each test borrows it: SetUp
// starts a test clock at 0 and TearDown hands the loop back on the real clock.
class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { loop_->useTestClock(0); }
    // Order matters: the blocks hold references to locals of a test body that has already
    // returned, so timers are invalidated before the loop runs once more. That last pass still
    // happens on the test clock.
    void TearDown() override {
        for (auto& timer : timers_)
            timer->invalidate();
        loop_->runPending();
        loop_->useRealClock();
    }

    std::shared_ptr<NSTimer> schedule(NSTimeInterval interval, bool repeats,
                                      std::function<void(const std::shared_ptr<NSTimer>&)> body) {
        // Keeping each timer here lets TearDown invalidate it even when the test drops the
        // returned pointer.
        timers_.push_back(
            NSTimer::scheduledTimerWithTimeInterval(interval, repeats, std::move(body)));
        return timers_.back();
    }

    std::shared_ptr<NSRunLoop> loop_ = NSRunLoop::mainRunLoop();
    std::vector<std::shared_ptr<NSTimer>> timers_;
};

TEST_F(RunLoopTest, RepeatingTimerFiresAtEveryMultipleOfItsInterval) {
    EXPECT_EQ(NSRunLoop::currentRunLoop(), loop_);
    std::vector<NSTimeInterval> firedAt;
    schedule(0.05, true, [&](const auto&) { firedAt.push_back(loop_->currentTime()); });
    loop_->runForInterval(0.03);
    EXPECT_TRUE(firedAt.empty());
    loop_->runForInterval(0.03);
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_EQ(loop_->currentTime(), 0.06);
    // This takes an absolute time, unlike runForInterval, and the end is inclusive: the firing due
    // exactly at 0.2 is the fourth.
    loop_->runUntilDate(0.2);
    ASSERT_EQ(firedAt.size(), 4u);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(firedAt[k - 1], k / 20.0) << k;
    // The clock goes from 0.2 to 1.2, and 1.2 / 0.05 = 24 firings in total.
    loop_->runForInterval(1.0);
    EXPECT_EQ(firedAt.size(), 24u);
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFires) {
    int early = 0;
    auto timer = schedule(0.05, true, [&](const auto&) { ++early; });
    timer->invalidate();
    int selfStopping = 0;
    // The block receives its own timer, so it can stop it from inside. It does so at 0.1, although
    // ten firings fit into 0.5 s.
    schedule(0.05, true, [&](const std::shared_ptr<NSTimer>& firing) {
        if (++selfStopping == 2)
            firing->invalidate();
    });
    loop_->runForInterval(0.5);
    EXPECT_EQ(early, 0);
    EXPECT_EQ(selfStopping, 2);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(loop_->timerCount(), 0u);
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndInvalidatesItself) {
    int fired = 0;
    auto timer = schedule(0.1, false, [&](const auto&) { ++fired; });
    loop_->runForInterval(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, InvalidatingReleasesTheBlock) {
    auto captured = std::make_shared<int>(0);
    auto timer = schedule(0.05, true, [captured](const auto&) { ++*captured; });
    loop_->runForInterval(0.05);
    EXPECT_EQ(*captured, 1);
    timer->invalidate();
    loop_->runPending();
    // The block's copy made the count 2; only the local pointer is left once the block is
    // destroyed.
    EXPECT_EQ(captured.use_count(), 1);
}

TEST_F(RunLoopTest, TimersDueTogetherFireInTheOrderTheyWereScheduled) {
    std::vector<int> order;
    // Scheduled as 1, 0, 2: the earlier due time wins first, and the tie at 0.1 falls back to
    // scheduling order.
    schedule(0.1, false, [&](const auto&) { order.push_back(1); });
    schedule(0.05, false, [&](const auto&) { order.push_back(0); });
    schedule(0.1, false, [&](const auto&) { order.push_back(2); });
    loop_->runForInterval(0.1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(RunLoopTest, MainQueueTasksRunInOrderWhenTheLoopRuns) {
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        dispatch_async(dispatch_get_main_queue(), [&order, i] {
            order.push_back(i);
            // A task queued by a running task waits for the next pass, so 3 appears only after the
            // second runPending.
            if (i == 2)
                dispatch_async(dispatch_get_main_queue(), [&order] { order.push_back(3); });
        });
    EXPECT_TRUE(order.empty());
    loop_->runPending();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    loop_->runPending();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RunLoopTest, AnimationGroupCompletionRunsOnceItsDurationHasPassed) {
    bool completed = false;
    NSAnimationContext::runAnimationGroup(
        [](NSAnimationContext& context) { context.setDuration(0.3); }, [&] { completed = true; });
    loop_->runForInterval(0.29);
    EXPECT_FALSE(completed);
    // 0.29 + 0.01 lands exactly on 0.3, and a completion due at that instant already runs.
    loop_->runForInterval(0.01);
    EXPECT_TRUE(completed);
}

} // namespace
