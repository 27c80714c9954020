#pragma once

#include "vst3/interfaces/Base.h"

// The host's run loop on Linux, which a view's frame offers: it calls a view back when a file
// descriptor turns readable and on timers, on the host's UI thread.
namespace Quavelle::VST3::Linux {

using TimerInterval = std::uint64_t; // milliseconds
using FileDescriptor = int;

class IEventHandler : public FUnknown {
public:
    virtual void onFDIsSet(FileDescriptor fd) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

protected:
    ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) noexcept = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) noexcept = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) noexcept = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

protected:
    ~IRunLoop() = default;
};

} // namespace Quavelle::VST3::Linux
