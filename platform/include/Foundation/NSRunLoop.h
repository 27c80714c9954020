#pragma once

// Each thread has a run loop; the main thread's also runs the main queue
// (<dispatch/dispatch.h>), whose tasks arrive through performBlock. Nothing runs by itself: the
// host drives the loop from its thread.
//
// A loop's clock is the real monotonic clock, or a test clock that stands still until the
// loop is run for an interval and then steps from one due timer to the next, so timers fire at
// exactly their due times. Times are kept in whole nanoseconds, so 0.05 s steps add up exactly.

#include <Foundation/NSObject.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class NSTimer;

class NSRunLoop : public NSObject {
public:
    ~NSRunLoop() override;

    static std::shared_ptr<NSRunLoop> currentRunLoop();
    static std::shared_ptr<NSRunLoop> mainRunLoop();

    // Seconds on the loop's clock (arbitrary origin for the real clock; the test clock starts
    // where useTestClock put it).
    NSTimeInterval currentTime() const;

    // Runs due timers (and, on the main loop, main-queue tasks) until the clock reaches
    // `date`: the real clock waits in between; the test clock jumps from one due time to the next.
    void runUntilDate(NSTimeInterval date);
    void runForInterval(NSTimeInterval seconds);
    // Runs what is due now (timers and queued tasks, including tasks that those post) without
    // waiting or moving the clock.
    void runPending();

    // Switches to a test clock at `startTime`; scheduled timers keep their remaining delay.
    void useTestClock(NSTimeInterval startTime = 0);
    void useRealClock();
    bool usesTestClock() const;

    // Queues a block to run on this loop's thread at its next turn, after the blocks queued
    // before it. Safe from any thread; wakes a loop that is waiting. The main queue posts here.
    void performBlock(std::function<void()> block);

    // Number of valid timers scheduled on this loop.
    std::size_t timerCount() const;

private:
    friend class NSTimer;

    void addTimer(const std::shared_ptr<NSTimer>& timer);
    long long nowNanoseconds() const;
    long long realNanoseconds() const;
    bool runTasks();
    bool fireDueTimers(long long now);
    long long nextDueNanoseconds() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<NSTimer>> timers_;
    std::deque<std::function<void()>> tasks_;
    bool testClock_ = false;
    long long testNow_ = 0;
    long long scheduleOrder_ = 0;
};
