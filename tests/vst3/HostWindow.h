#pragma once

#include "../lv2/Picture.h"

typedef struct _XDisplay Display;

namespace Quavelle::Test {

// A window of the host's on the X server DISPLAY names, for a view to be attached to, and what
// the server shows of the editor window the view makes inside it.
class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool opened() const { return display_ != nullptr; }
    // As IPlugView::attached takes it: the window's ID.
    void* parent() const;
    // The editor's window, or 0 while there is none.
    unsigned long editorWindow() const;
    Picture editorPicture() const;

private:
    Display* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace Quavelle::Test
