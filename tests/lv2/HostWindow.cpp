/*
 * Opens a private X connection, puts a plain black window on it for a plug-in's editor to be
 * embedded in, and reads pixels back from the server. The constructor has to succeed (see
 * opened()) before the editor calls are used, as they hand display_ to Xlib unchecked.
 * editorPicture() finds the child window through editorWindow() and copies it with pictureOf(),
 * which also works on another connection's display and window.
 */
#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace Quavelle::Test {

HostWindow::HostWindow(int width, int height) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr)
        return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, unsigned(width),
                                  unsigned(height), 0, 0, 0);
    XMapWindow(display_, window_);
    // Waits until the server has handled the create and map requests, so that id() names an
    // existing window for other connections.
    XSync(display_, False);
}

HostWindow::~HostWindow() {
    // Closing the connection also destroys the window created on it.
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

unsigned long HostWindow::editorWindow() const {
    XSync(display_, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, window_, &root, &parent, &children, &count);
    const Window child = count == 1 ? children[0] : 0;
    if (children != nullptr)
        XFree(children);
    return child;
}

Picture HostWindow::editorPicture() const {
    const Window window = editorWindow();
    return window == 0 ? Picture(0, 0) : pictureOf(display_, window);
}

Picture HostWindow::pictureOf(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return Picture(0, 0);
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return Picture(0, 0);
    Picture picture(attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The shifts fit masks 0xff0000, 0xff00 and 0xff: pixel 0x123456 becomes 0x12, 0x34,
            // 0x56.
            picture.set(x, y,
                        {std::uint8_t((pixel & image->red_mask) >> 16),
                         std::uint8_t((pixel & image->green_mask) >> 8),
                         std::uint8_t(pixel & image->blue_mask)});
        }
    XDestroyImage(image);
    return picture;
}

} // namespace Quavelle::Test
