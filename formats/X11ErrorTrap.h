#pragma once

#include <X11/Xlib.h>

namespace Quavelle {

// Keeps X's errors on the editor's own connections away from the process's handlers, whose
// defaults end the whole process (a host with an unsaved session) on a window that is not there:
// a parent that is not a window, or one the host destroyed first. Xlib's error handler is one for
// the whole process, so the trap stands in front of the one that was there before and passes it
// every error of any other display. A lost connection ends only that connection. Any thread.
class X11ErrorTrap {
public:
    // From now until forget, errors on display are noted here.
    static void watch(Display* display);
    static void forget(Display* display);
    // Whether a request on display failed since the last call.
    static bool takeFailure(Display* display);
    // Whether the connection to the server is lost; nothing may be asked of it then.
    static bool lost(Display* display);
};

} // namespace Quavelle
