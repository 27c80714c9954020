#pragma once

#include "Picture.h"

typedef struct _XDisplay Display;

namespace Quavelle::Test {

// A host's window on the X server DISPLAY names, mapped at the screen's top left (where
// xdotool's absolute pointer moves find what is inside it), on a connection of its own, for a
// plug-in's editor to be put inside; and what the server shows of that editor.
class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool opened() const { return display_ != nullptr; }
    unsigned long id() const { return window_; }
    // The editor's window: the one child, or 0 while there is not exactly one.
    unsigned long editorWindow() const;
    // Its pixels; empty while there is no editor window.
    Picture editorPicture() const;

    // A window's pixels as the server shows them, at its present size; empty when it cannot.
    static Picture pictureOf(Display* display, unsigned long window);

private:
    Display* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace Quavelle::Test
