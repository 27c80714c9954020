#pragma once

#include "lv2/LV2Identity.h"

#include <string>

namespace Quavelle::LV2 {

// A feature of this editor's own: a host that passes it runs the editor on its clock instead of
// the real one. The run loop then stands still between idle calls, and each call first brings
// it to the host's time (firing the timers due by then), so every animation frame is drawn at a
// moment the host chose. The run loop is the process's, so the editor opened last chooses its
// clock. For hosts that take pictures of frames: the test suite.
struct HostClock {
    void* handle = nullptr;
    // Seconds, called on the UI thread; a reading that goes back, is not a number or leaps
    // on (further than LV2Editor::kLongestClockStep a call) is not taken as it is.
    double (*seconds)(void* handle) = nullptr;
};

inline std::string hostClockURI() {
    return std::string(kURIBase) + "#hostClock";
}

} // namespace Quavelle::LV2
