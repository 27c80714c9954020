/*
 * Plays the host's run loop on the calling thread: plug-in objects register file descriptors and
 * timers, and run() polls the former, fires the latter when due and stops at a deadline or a
 * condition. Each registration holds one reference to its handler, given back when it is
 * unregistered. Resize requests are only recorded.
 */
#include "TestRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace Quavelle::Test {

using namespace VST3;

// Without a `done` the loop runs for the full time; with one that already holds, it returns before
// any handler is called.
void TestRunLoop::run(double seconds, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    while (Clock::now() < end && !(done && done())) {
        // Sleeps until the earliest timer or the deadline, whichever comes first; one already
        // overdue makes the wait zero.
        Clock::time_point wake = end;
        for (const Timer& timer : timers_)
            wake = std::min(wake, timer.due);
        std::vector<pollfd> fds;
        for (const EventHandler& entry : eventHandlers_)
            fds.push_back({entry.fd, POLLIN, 0});
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(wake - Clock::now(), Clock::duration::zero()));
        // A short wait at most, so that `done` is asked often.
        poll(fds.data(), fds.size(), int(std::min<long>(wait.count(), 20)));
        // Handlers may unregister themselves (or others) from inside their calls.
        for (const pollfd& fd : fds) {
            if ((fd.revents & POLLIN) == 0)
                continue;
            // Looked up again for each descriptor, because fds is a copy from before the poll and
            // an earlier handler may have removed this entry since.
            const auto found = std::find_if(eventHandlers_.begin(), eventHandlers_.end(),
                                            [&](const EventHandler& e) { return e.fd == fd.fd; });
            if (found != eventHandlers_.end())
                found->handler->onFDIsSet(fd.fd);
        }
        const auto now = Clock::now();
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            if (timers_[i].due > now)
                continue;
            // The next due time is set before the call, as onTimer may unregister the timer and so
            // erase this entry. It counts from now, so ticks missed during a delay are not made
            // up.
            timers_[i].due = now + timers_[i].interval;
            timers_[i].handler->onTimer();
        }
    }
}

tresult TestRunLoop::resizeView(IPlugView*, ViewRect* size) noexcept {
    if (size == nullptr)
        return kInvalidArgument;
    resizes_.push_back(*size);
    return kResultOk;
}

tresult TestRunLoop::registerEventHandler(Linux::IEventHandler* handler, int fd) noexcept {
    if (handler == nullptr)
        return kInvalidArgument;
    handler->addRef();
    eventHandlers_.push_back({handler, fd});
    return kResultOk;
}

tresult TestRunLoop::unregisterEventHandler(Linux::IEventHandler* handler) noexcept {
    // Removes every descriptor the handler was registered for: with two, both entries go and it is
    // released twice, matching the two addRef calls.
    const auto ofHandler = [&](const EventHandler& e) { return e.handler == handler; };
    const auto count = std::count_if(eventHandlers_.begin(), eventHandlers_.end(), ofHandler);
    if (count == 0)
        return kInvalidArgument;
    std::erase_if(eventHandlers_, ofHandler);
    for (long i = 0; i < count; ++i)
        handler->release();
    return kResultOk;
}

tresult TestRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                   Linux::TimerInterval milliseconds) noexcept {
    // A zero interval is refused, as such a timer would be due on every pass.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const auto interval = std::chrono::milliseconds(milliseconds);
    timers_.push_back({handler, interval, Clock::now() + interval});
    return kResultOk;
}

tresult TestRunLoop::unregisterTimer(Linux::ITimerHandler* handler) noexcept {
    const auto ofHandler = [&](const Timer& t) { return t.handler == handler; };
    const auto count = std::count_if(timers_.begin(), timers_.end(), ofHandler);
    if (count == 0)
        return kInvalidArgument;
    // Entries go before the references, since the last release may destroy the handler and the
    // list must not still point to it.
    std::erase_if(timers_, ofHandler);
    for (long i = 0; i < count; ++i)
        handler->release();
    return kResultOk;
}

} // namespace Quavelle::Test
