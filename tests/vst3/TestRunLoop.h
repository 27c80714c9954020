#pragma once

#include "HostObject.h"
#include "vst3/interfaces/PlugView.h"
#include "vst3/interfaces/RunLoop.h"

#include <chrono>
#include <functional>
#include <vector>

namespace Quavelle::Test {

// A host's frame around a view, and the run loop it offers on Linux: it watches the descriptors
// handlers register and fires their timers, on the test's thread, whenever the test runs it.
class TestRunLoop final : public HostObject<VST3::IPlugFrame, VST3::Linux::IRunLoop> {
public:
    using Clock = std::chrono::steady_clock;

    // Runs for `seconds`, or until `done` says so (checked between turns).
    void run(double seconds, const std::function<bool()>& done = {});

    std::size_t eventHandlerCount() const { return eventHandlers_.size(); }
    std::size_t timerCount() const { return timers_.size(); }
    // The sizes views asked their frame for.
    const std::vector<VST3::ViewRect>& resizeRequests() const { return resizes_; }

    VST3::tresult resizeView(VST3::IPlugView* view, VST3::ViewRect* size) noexcept override;
    VST3::tresult registerEventHandler(VST3::Linux::IEventHandler* handler,
                                       VST3::Linux::FileDescriptor fd) noexcept override;
    VST3::tresult unregisterEventHandler(VST3::Linux::IEventHandler* handler) noexcept override;
    VST3::tresult registerTimer(VST3::Linux::ITimerHandler* handler,
                                VST3::Linux::TimerInterval milliseconds) noexcept override;
    VST3::tresult unregisterTimer(VST3::Linux::ITimerHandler* handler) noexcept override;

private:
    struct EventHandler {
        VST3::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        VST3::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    std::vector<EventHandler> eventHandlers_;
    std::vector<Timer> timers_;
    std::vector<VST3::ViewRect> resizes_;
};

} // namespace Quavelle::Test
