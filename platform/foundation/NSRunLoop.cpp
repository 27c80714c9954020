/*
 * Runs queued blocks and timers for one thread, against either the steady clock or a settable test
 * clock. Other threads may add work: it goes in under mutex_, then wake_ ends the wait in
 * runUntilDate. Each pass runs the tasks first, then the timers that are due. Tasks and timer
 * blocks are called with mutex_ free, because they may call back into the loop and the mutex is
 * not recursive.
 */
#include <Foundation/NSRunLoop.h>
#include <Foundation/NSThread.h>
#include <Foundation/NSTimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr long long kNever = std::numeric_limits<long long>::max();

long long toNanoseconds(NSTimeInterval seconds) {
    // Infinity becomes kNever; NaN fails the comparison and so lands on -kNever with negative
    // infinity.
    if (!std::isfinite(seconds))
        return seconds > 0 ? kNever : -kNever;
    return std::llround(seconds * 1e9);
}

long long steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

thread_local std::shared_ptr<NSRunLoop> threadRunLoop;

} // namespace

NSRunLoop::~NSRunLoop() = default;

std::shared_ptr<NSRunLoop> NSRunLoop::mainRunLoop() {
    // Never destroyed, so timers and tasks left at exit are not run down against libraries that
    // have already been unloaded.
    static auto* loop = new std::shared_ptr<NSRunLoop>(alloc<NSRunLoop>());
    return *loop;
}

std::shared_ptr<NSRunLoop> NSRunLoop::currentRunLoop() {
    if (NSThread::isMainThread())
        return mainRunLoop();
    if (!threadRunLoop)
        threadRunLoop = alloc<NSRunLoop>();
    return threadRunLoop;
}

long long NSRunLoop::realNanoseconds() const {
    return steadyNanoseconds();
}

// The caller must hold mutex_, which guards the clock mode and the test time.
long long NSRunLoop::nowNanoseconds() const {
    return testClock_ ? testNow_ : realNanoseconds();
}

NSTimeInterval NSRunLoop::currentTime() const {
    std::lock_guard lock(mutex_);
    return static_cast<NSTimeInterval>(nowNanoseconds()) / 1e9;
}

// Shifts every due time by the jump between clocks, so each timer keeps its remaining wait. With
// the old clock at 500, a timer due at 530 and a start of 0, the due time becomes 30.
void NSRunLoop::useTestClock(NSTimeInterval startTime) {
    std::lock_guard lock(mutex_);
    long long before = nowNanoseconds();
    testNow_ = toNanoseconds(startTime);
    testClock_ = true;
    for (auto& timer : timers_)
        timer->dueNanoseconds_ += testNow_ - before;
}

void NSRunLoop::useRealClock() {
    std::lock_guard lock(mutex_);
    if (!testClock_)
        return;
    long long before = testNow_;
    testClock_ = false;
    long long after = realNanoseconds();
    for (auto& timer : timers_)
        timer->dueNanoseconds_ += after - before;
}

bool NSRunLoop::usesTestClock() const {
    std::lock_guard lock(mutex_);
    return testClock_;
}

std::size_t NSRunLoop::timerCount() const {
    std::lock_guard lock(mutex_);
    // Invalidated timers stay in the list until the next firing round sweeps them out, so the
    // list's size would count too many.
    return static_cast<std::size_t>(std::count_if(
        timers_.begin(), timers_.end(), [](const auto& timer) { return timer->isValid(); }));
}

void NSRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer) {
    {
        std::lock_guard lock(mutex_);
        timer->dueNanoseconds_ = nowNanoseconds() + timer->intervalNanoseconds_;
        timer->order_ = scheduleOrder_++;
        timers_.push_back(timer);
    }
    wake_.notify_all();
}

void NSRunLoop::performBlock(std::function<void()> block) {
    if (!block)
        return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(block));
    }
    wake_.notify_all();
}

// Takes the whole queue in one swap, so a block queued by a running task waits for the next batch
// instead of extending this one.
bool NSRunLoop::runTasks() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch)
        task();
    return !batch.empty();
}

long long NSRunLoop::nextDueNanoseconds() const {
    long long next = kNever;
    for (const auto& timer : timers_)
        if (timer->isValid())
            next = std::min(next, timer->dueNanoseconds_);
    return next;
}

// Works in three steps: pick and reschedule the due timers under the lock, call their blocks
// without it, then sweep out invalid timers. Equal due times fire in the order the timers were
// added.
bool NSRunLoop::fireDueTimers(long long now) {
    std::vector<std::shared_ptr<NSTimer>> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& timer : timers_)
            if (timer->isValid() && timer->dueNanoseconds_ <= now)
                due.push_back(timer);
        std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a->dueNanoseconds_ != b->dueNanoseconds_
                       ? a->dueNanoseconds_ < b->dueNanoseconds_
                       : a->order_ < b->order_;
        });
        for (const auto& timer : due) {
            if (timer->repeats_) {
                // A late real-clock loop skips the firings it missed, as the platform does.
                long long next = timer->dueNanoseconds_ + timer->intervalNanoseconds_;
                // Jumps to the first multiple after now, keeping the timer's phase. Due at 10 with
                // interval 10 and now 35: next is 20, then 20 + (15 / 10 + 1) * 10 = 40.
                if (next <= now)
                    next += ((now - next) / timer->intervalNanoseconds_ + 1) *
                            timer->intervalNanoseconds_;
                timer->dueNanoseconds_ = next;
            }
            // Marks the whole batch before any block runs. If a block runs the loop again, the
            // inner sweep then leaves the blocks of timers still in this batch alone.
            ++timer->firing_;
        }
    }
    for (const auto& timer : due) {
        // A timer invalidated by an earlier block of this round does not fire.
        if (timer->isValid()) {
            // Invalidated before its block is called, so a nested run of the loop inside the block
            // cannot fire a one-shot timer twice.
            if (!timer->repeats_)
                timer->invalidate();
            if (timer->block_)
                timer->block_(timer);
        }
        std::lock_guard lock(mutex_);
        --timer->firing_;
    }
    std::vector<NSTimer::Block> released;
    {
        std::lock_guard lock(mutex_);
        auto finished = std::stable_partition(timers_.begin(), timers_.end(),
                                              [](const auto& timer) { return timer->isValid(); });
        for (auto it = finished; it != timers_.end(); ++it)
            if ((*it)->firing_ == 0)
                released.push_back(std::move((*it)->block_));
        timers_.erase(finished, timers_.end());
    }
    // Blocks are destroyed outside the lock: their captures may schedule or invalidate timers.
    return !due.empty();
}

void NSRunLoop::runPending() {
    long long now;
    {
        std::lock_guard lock(mutex_);
        // Read before the tasks run, so a timer that a task schedules falls due after this moment
        // and waits for a later pass.
        now = nowNanoseconds();
    }
    runTasks();
    fireDueTimers(now);
}

void NSRunLoop::runForInterval(NSTimeInterval seconds) {
    runUntilDate(currentTime() + std::max(0.0, seconds));
}

// Due work runs at least once even if the date has passed. On the test clock nothing sleeps: time
// jumps from one due timer to the next, then to the deadline. From 0 to 1 s, a repeating 0.3 s
// timer fires at 0.3, 0.6 and 0.9, and the clock ends at 1.
void NSRunLoop::runUntilDate(NSTimeInterval date) {
    const long long deadline = toNanoseconds(date);
    for (;;) {
        runTasks();
        long long now;
        long long next;
        {
            std::lock_guard lock(mutex_);
            now = nowNanoseconds();
            next = nextDueNanoseconds();
        }
        if (next <= now) {
            fireDueTimers(now);
            continue;
        }
        std::unique_lock lock(mutex_);
        if (testClock_) {
            if (!tasks_.empty())
                continue;
            if (next <= deadline) {
                testNow_ = next;
                continue;
            }
            // The maximum keeps the test clock from moving back when the date is already past.
            testNow_ = std::max(testNow_, deadline);
            break;
        }
        now = nowNanoseconds();
        // Tested before the queue, so a task that keeps queuing itself cannot hold the loop past
        // the deadline.
        if (now >= deadline)
            break;
        if (!tasks_.empty())
            continue;
        // Waits are capped so that a far-off deadline never overflows the clock arithmetic.
        constexpr long long kLongestWait = 3600LL * 1000 * 1000 * 1000;
        // The due time is read again because a timer may have been added while the lock was free.
        // The lock is held from the queue check into the wait, so no wake-up is lost between them.
        // Waking early is harmless, as the loop checks everything again.
        const long long wakeAt = std::min(deadline, nextDueNanoseconds());
        wake_.wait_for(lock, std::chrono::nanoseconds(std::min(wakeAt - now, kLongestWait)));
    }
}
