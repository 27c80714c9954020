/*
 * Creates timers and hands them to the calling thread's run loop, which does all the scheduling
 * and firing; they fire only while that loop is run.
 */
#include <Foundation/NSRunLoop.h>
#include <Foundation/NSTimer.h>

#include <algorithm>
#include <cmath>

namespace {

// The platform's floor for non-positive intervals.
constexpr NSTimeInterval kMinimumInterval = 0.0001;

} // namespace

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval,
                                                                 bool repeats, Block block) {
    auto timer = alloc<NSTimer>();
    // The floor also keeps the interval above zero nanoseconds, which the run loop relies on when
    // it divides by it. An interval of 0 becomes 100000 ns.
    NSTimeInterval seconds =
        std::isfinite(interval) ? std::max(interval, kMinimumInterval) : kMinimumInterval;
    timer->intervalNanoseconds_ = std::llround(seconds * 1e9);
    timer->repeats_ = repeats;
    timer->block_ = std::move(block);
    NSRunLoop::currentRunLoop()->addTimer(timer);
    return timer;
}

// Only clears the flag; the run loop drops the timer and its block in a later firing round.
void NSTimer::invalidate() {
    valid_.store(false, std::memory_order_release);
}

bool NSTimer::isValid() const {
    return valid_.load(std::memory_order_acquire);
}

NSTimeInterval NSTimer::timeInterval() const {
    return static_cast<NSTimeInterval>(intervalNanoseconds_) / 1e9;
}

bool NSTimer::repeats() const {
    return repeats_;
}
