#include "formats/X11ErrorTrap.h"

#include <map>
#include <mutex>

namespace Quavelle {

namespace {

struct Watched {
    bool failed = false;
    bool lost = false;
};

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

// What the trap knows; reached only under the lock.
struct Trap {
    std::map<Display*, Watched> displays;
    XErrorHandler before = nullptr;
    bool installed = false;
};

Trap& trap() {
    static Trap t;
    return t;
}

int onError(Display* display, XErrorEvent* error) {
    XErrorHandler before = nullptr;
    {
        std::lock_guard guard(lock());
        const auto it = trap().displays.find(display);
        if (it != trap().displays.end()) {
            it->second.failed = true;
            return 0;
        }
        before = trap().before;
    }
    return before != nullptr ? before(display, error) : 0;
}

// Called by Xlib when the connection breaks, instead of ending the process.
void onConnectionLost(Display* display, void*) {
    std::lock_guard guard(lock());
    const auto it = trap().displays.find(display);
    if (it != trap().displays.end())
        it->second.lost = true;
}

} // namespace

void X11ErrorTrap::watch(Display* display) {
    std::lock_guard guard(lock());
    trap().displays[display] = {};
    if (!trap().installed) {
        trap().before = XSetErrorHandler(onError);
        trap().installed = true;
    }
    XSetIOErrorExitHandler(display, onConnectionLost, nullptr);
}

void X11ErrorTrap::forget(Display* display) {
    std::lock_guard guard(lock());
    trap().displays.erase(display);
    if (!trap().displays.empty() || !trap().installed)
        return;
    // Put the earlier handler back, unless another has been set since, which may have taken
    // the trap as the one to call on.
    const XErrorHandler current = XSetErrorHandler(trap().before);
    if (current != onError)
        XSetErrorHandler(current);
    else
        trap().installed = false;
}

bool X11ErrorTrap::takeFailure(Display* display) {
    std::lock_guard guard(lock());
    const auto it = trap().displays.find(display);
    if (it == trap().displays.end())
        return false;
    const bool failed = it->second.failed;
    it->second.failed = false;
    return failed;
}

bool X11ErrorTrap::lost(Display* display) {
    std::lock_guard guard(lock());
    const auto it = trap().displays.find(display);
    return it != trap().displays.end() && it->second.lost;
}

} // namespace Quavelle
