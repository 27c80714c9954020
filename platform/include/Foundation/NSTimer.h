#pragma once

#include <Foundation/NSObject.h>

#include <atomic>
#include <functional>
#include <memory>

class NSRunLoop;

class NSTimer : public NSObject {
public:
    using Block = std::function<void(const std::shared_ptr<NSTimer>& timer)>;

    // Scheduled on the calling thread's run loop, which keeps the timer until it is
    // invalidated (a one-shot timer invalidates itself after firing). The first firing is one
    // interval from now; a repeating timer then fires at every further multiple of the
    // interval. An interval of 0 or less is taken as 0.1 ms.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval,
                                                                   bool repeats, Block block);

    // Stops the timer for good; its run loop drops it and releases its block the next time it
    // runs. Safe from any thread: once this returns, the timer never fires again (a firing
    // already in progress on the loop's thread finishes).
    void invalidate();
    bool isValid() const;
    NSTimeInterval timeInterval() const;
    bool repeats() const;

private:
    friend class NSRunLoop;

    std::atomic<bool> valid_{true};
    long long intervalNanoseconds_ = 0;
    bool repeats_ = false;
    long long dueNanoseconds_ = 0;
    long long order_ = 0;
    // Firings in progress; the block is released only when none is.
    int firing_ = 0;
    Block block_;
};
