#pragma once

#include "Picture.h"

typedef struct _XDisplay Display;

namespace Quavelle::Test {

// The host's window on the X server DISPLAY names, mapped at the screen's top left (where
// xdotool's absolute pointer moves find what is inside it), on a connection of its own, and
// what the window the plug-in puts inside it shows.
class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool open() const { return display_ != nullptr; }
    unsigned long id() const { return window_; }
    // The one child window's pixels; empty when there is not exactly one.
    Picture childPicture() const;

private:
    Display* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace Quavelle::Test
