#pragma once

#include "clap/abi/ClapExtensions.h"

#include <thread>

namespace Quavelle::Clap {

// Which of CLAP's threads a call comes on. The host says, where it offers thread-check;
// otherwise the main thread is the one that created the plug-in (the factory's call is on it),
// and an audio-thread call is taken from any thread, since a host may render offline on its
// main thread.
class ClapThreads {
public:
    explicit ClapThreads(const Host* host) : host_(host), main_(std::this_thread::get_id()) {}

    // From the plug-in's init on: the host's extensions may be asked for only then.
    void useHostCheck(const HostThreadCheck* check);

    bool onMainThread() const;
    bool onAudioThread() const;

private:
    const Host* host_;
    const HostThreadCheck* check_ = nullptr;
    std::thread::id main_;
};

} // namespace Quavelle::Clap
