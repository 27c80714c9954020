#include "host/InterruptCleanup.h"

#include "host/HostError.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Quavelle::Host::InterruptCleanup {

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

// The handler may run at any point, so what it reads is fixed storage that is never freed: a
// path is copied in before its slot is marked used, and the mark is cleared before the slot is
// reused.
struct Slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};

// A render has two outputs; the rest is headroom.
std::array<Slot, 8> slots;

static_assert(std::atomic<bool>::is_always_lock_free);

// On a terminal the message first clears the line, where a progress bar may be drawn.
bool stderrIsTerminal = false;

// write() may be called from a signal handler; what it returns changes nothing here.
void writeToStderr(const char* text, std::size_t size) {
    const ssize_t written = ::write(STDERR_FILENO, text, size);
    static_cast<void>(written);
}

extern "C" void removeTrackedFiles(int signal) {
    for (Slot& slot : slots)
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
    constexpr char kClearLine[] = "\r\033[K";
    constexpr char kMessage[] = "quavelle: interrupted\n";
    if (stderrIsTerminal)
        writeToStderr(kClearLine, sizeof kClearLine - 1);
    writeToStderr(kMessage, sizeof kMessage - 1);
    // The handler was reset to the default on entry (SA_RESETHAND) and the signal is blocked
    // until it returns; then the default action ends the process by this signal.
    ::raise(signal);
}

sigset_t handledSignals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kSignals)
        ::sigaddset(&set, signal);
    return set;
}

// Holds the handled signals back for its lifetime.
class SignalsDeferred {
public:
    SignalsDeferred() {
        const sigset_t set = handledSignals();
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsDeferred() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsDeferred(const SignalsDeferred&) = delete;
    SignalsDeferred& operator=(const SignalsDeferred&) = delete;

private:
    sigset_t previous_;
};

} // namespace

void install() {
    stderrIsTerminal = ::isatty(STDERR_FILENO) != 0;
    struct sigaction action {};
    action.sa_handler = removeTrackedFiles;
    action.sa_mask = handledSignals();
    action.sa_flags = SA_RESETHAND;
    for (const int signal : kSignals) {
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

int createTracked(std::string& pattern, int& slot) {
    if (pattern.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const auto free = std::find_if(slots.begin(), slots.end(), [](const Slot& candidate) {
        return !candidate.used.load(std::memory_order_relaxed);
    });
    if (free == slots.end())
        throw HostError("too many output files at once");
    int fd = -1;
    deferringSignals([&] {
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return;
        std::memcpy(free->path, pattern.c_str(), pattern.size() + 1);
        free->used.store(true, std::memory_order_release);
        slot = static_cast<int>(free - slots.begin());
    });
    return fd;
}

void deferringSignals(const std::function<void()>& work) {
    const SignalsDeferred deferred;
    work();
}

void forget(int slot) noexcept {
    if (slot >= 0 && slot < static_cast<int>(slots.size()))
        slots[static_cast<std::size_t>(slot)].used.store(false, std::memory_order_release);
}

} // namespace Quavelle::Host::InterruptCleanup
