/*
 * Swaps the process-wide Xlib error handler for one that only counts, and puts the earlier one
 * back on destruction; the count and the saved handler are file-wide, and construction resets
 * both.
 */
#include "XErrorCounter.h"

#include <X11/Xlib.h>

namespace Quavelle::Test {
namespace {

int counted = 0;
XErrorHandler before = nullptr;

int countError(Display*, XErrorEvent*) {
    ++counted;
    return 0;
}

} // namespace

XErrorCounter::XErrorCounter() {
    counted = 0;
    before = XSetErrorHandler(countError);
}

XErrorCounter::~XErrorCounter() {
    XSetErrorHandler(before);
}

int XErrorCounter::count() const {
    return counted;
}

bool XErrorCounter::installed() const {
    // Xlib reveals the handler only by replacing it, so it is swapped and restored.
    const XErrorHandler current = XSetErrorHandler(countError);
    XSetErrorHandler(current);
    return current == countError;
}

void XErrorCounter::provoke() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, 0x7ffffff0, &attributes);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace Quavelle::Test
