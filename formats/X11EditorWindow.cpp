/*
 * Embeds a view in a host's X11 window, with drawing going one way and input the other.
 * drawChanges renders the view into an image, compares it with the image before and copies the
 * differing rectangle to the window; an Expose event copies from the last image without rendering.
 * handleEvents drains the connection and turns button and motion events into toolkit events, with
 * pixels converted to points. Both do nothing once the window is gone or the connection lost. The
 * window, the connection and the images belong to the object, and its destructor releases them in
 * order.
 */
#include "formats/X11EditorWindow.h"

#include "formats/X11ErrorTrap.h"

#include <AppKit/LayerRenderer.h>
#include <Foundation/NSRunLoop.h>
#include <QuartzCore/PropertyChange.h>

#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Quavelle {

namespace {

// ButtonMotionMask reports motion only while a button is held, and StructureNotifyMask brings the
// DestroyNotify that ends the window's use.
constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | StructureNotifyMask;

// X's wheel buttons: up, down, left, right.
constexpr unsigned kWheelUp = 4, kWheelDown = 5, kWheelLeft = 6, kWheelRight = 7;

NSUInteger modifiersOf(unsigned state) {
    NSUInteger flags = 0;
    if (state & ShiftMask)
        flags |= NSEventModifierFlagShift;
    if (state & ControlMask)
        flags |= NSEventModifierFlagControl;
    if (state & Mod1Mask)
        flags |= NSEventModifierFlagOption;
    if (state & LockMask)
        flags |= NSEventModifierFlagCapsLock;
    return flags;
}

// The smallest rectangle holding every pixel in which the two frames differ; empty (width 0)
// when they are the same.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Both surfaces must have the same size, stride and four-byte pixels, as the two frames made in
// the constructor do. If only pixels (3, 5) and (7, 6) differ, left is 3, right 7, top 5 and
// bottom 6, which gives x 3, y 5, width 5 and height 2.
PixelRect differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(pa + y * stride);
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(pb + y * stride);
        // Equal rows are skipped in one comparison. It covers the pixels only, not the padding
        // that the stride may add at the end of a row.
        if (std::memcmp(rowA, rowB, std::size_t(width) * 4) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < width; ++x)
            if (rowA[x] != rowB[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    // bottom is still -1 when no row differed.
    if (bottom < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

std::unique_ptr<X11EditorWindow>
X11EditorWindow::create(Window parent, std::shared_ptr<NSView> view, CGFloat scale) {
    // Written as a negation so that a NaN scale is refused too.
    if (parent == 0 || !view || !(scale > 0))
        return nullptr;
    const NSSize size = view->frame().size;
    // Rounded up so that no part of the view is cut off: 301 points at a scale of 1.25 make
    // 376.25, so 377 pixels.
    const int width = static_cast<int>(std::ceil(size.width * scale));
    const int height = static_cast<int>(std::ceil(size.height * scale));
    if (width <= 0 || height <= 0)
        return nullptr;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    // Watched before the first request that can fail, since a parent that is not a window makes
    // the server answer with an error.
    X11ErrorTrap::watch(display);
    const auto refuse = [display]() -> std::unique_ptr<X11EditorWindow> {
        // The connection closes while it is still watched, because closing it can bring in errors
        // from requests sent earlier.
        XCloseDisplay(display);
        X11ErrorTrap::forget(display);
        return nullptr;
    };
    // The parent must be a window of this server; asking for its attributes fails otherwise.
    XWindowAttributes parentAttributes{};
    if (XGetWindowAttributes(display, parent, &parentAttributes) == 0 ||
        X11ErrorTrap::takeFailure(display))
        return refuse();
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    // No background: the frame covers every pixel, so the server never flashes one first.
    attributes.background_pixmap = None;
    const Window window =
        XCreateWindow(display, parent, 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
    // XCreateWindow only queues its request and returns an ID chosen on this side. The round trip
    // makes a refusal arrive before the check below.
    XSync(display, False);
    if (window == 0 || X11ErrorTrap::takeFailure(display))
        return refuse();
    XStoreName(display, window, "Quavelle Editor");
    // Hosts that embed a window size their socket from these hints.
    XSizeHints hints{};
    // Minimum, maximum and base are all the same size, which marks the window as not resizable.
    hints.flags = PSize | PMinSize | PMaxSize | PBaseSize;
    hints.width = hints.min_width = hints.max_width = hints.base_width = width;
    hints.height = hints.min_height = hints.max_height = hints.base_height = height;
    XSetWMNormalHints(display, window, &hints);

    auto nsWindow =
        NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, size.width, size.height));
    nsWindow->setContentView(std::move(view));
    // From here the object owns the connection and the window, so the failures below just return
    // and its destructor cleans up; calling refuse as well would close the connection twice.
    std::unique_ptr<X11EditorWindow> editorWindow(
        new X11EditorWindow(display, window, std::move(nsWindow), scale, width, height));
    if (editorWindow->windowSurface_ == nullptr)
        return nullptr;
    // Mapped before the first drawing, as what is drawn to an unmapped window is lost.
    XMapRaised(display, window);
    editorWindow->drawChanges();
    // A parent that went away meanwhile leaves nothing to show.
    if (X11ErrorTrap::takeFailure(display))
        return nullptr;
    return editorWindow;
}

X11EditorWindow::X11EditorWindow(Display* display, Window window,
                                 std::shared_ptr<NSWindow> nsWindow, CGFloat scale, int width,
                                 int height)
    : display_(display), window_(window), nsWindow_(std::move(nsWindow)), scale_(scale),
      width_(width), height_(height) {
    // The window copied its visual from the parent, so the server is asked which one it got; cairo
    // needs it to write the right pixel format.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    cairo_surface_t* surface =
        cairo_xlib_surface_create(display_, window_, attributes.visual, width_, height_);
    // Two images of one size: while one is drawn, the other holds the frame before it for the
    // comparison.
    frame_ = cairo_surface_create_similar_image(surface, CAIRO_FORMAT_RGB24, width_, height_);
    previousFrame_ =
        cairo_surface_create_similar_image(surface, CAIRO_FORMAT_RGB24, width_, height_);
    // windowSurface_ is set only when all three surfaces are good, and create takes a null one as
    // failure. The two images are left to the destructor in either case, as cairo lets a surface
    // in an error state be destroyed.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(frame_) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(previousFrame_) == CAIRO_STATUS_SUCCESS)
        windowSurface_ = surface;
    else
        cairo_surface_destroy(surface);
}

X11EditorWindow::~X11EditorWindow() {
    // The surfaces go before the connection, which the window's surface still uses.
    if (windowSurface_)
        cairo_surface_destroy(windowSurface_);
    cairo_surface_destroy(frame_);
    cairo_surface_destroy(previousFrame_);
    // With a parent the host destroyed first the window is gone too, and this fails, trapped.
    if (usable()) {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    XCloseDisplay(display_);
    X11ErrorTrap::forget(display_);
}

bool X11EditorWindow::usable() const {
    return !gone_ && !X11ErrorTrap::lost(display_);
}

void X11EditorWindow::setPointerHandlers(std::function<void()> pressed,
                                         std::function<void()> released) {
    pressed_ = std::move(pressed);
    released_ = std::move(released);
}

void X11EditorWindow::handleEvents() {
    if (!usable())
        return;
    // A round trip first: events another client sent just before this call are then here too.
    XSync(display_, False);
    // XPending is asked again on each pass, so events that arrive while one is being handled are
    // taken in the same call.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
    }
}

// At a scale of 2 and a content height of 200 points, pixel (100, 50) becomes point (50, 175).
NSPoint X11EditorWindow::pointOf(int x, int y) const {
    // X counts pixels down from the top; the toolkit counts points up from the bottom.
    return NSMakePoint(x / scale_, nsWindow_->contentRect().size.height - y / scale_);
}

void X11EditorWindow::handle(const XEvent& event) {
    switch (event.type) {
    // The last frame still holds these pixels, so they are copied again without rendering the
    // view.
    case Expose:
        show(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
        break;
    case ButtonPress:
        handleButton(event.xbutton, true);
        break;
    case ButtonRelease:
        handleButton(event.xbutton, false);
        break;
    case DestroyNotify:
        // Its parent went, and it with it: nothing more to draw or ask.
        if (event.xdestroywindow.window == window_)
            gone_ = true;
        break;
    case MotionNotify:
        // Motion also comes while another button is held; only the left one drags. The click count
        // stays that of the press that began the drag.
        if (event.xmotion.state & Button1Mask)
            nsWindow_->sendEvent(NSEvent::mouseEvent(
                NSEventTypeLeftMouseDragged, pointOf(event.xmotion.x, event.xmotion.y), clickCount_,
                modifiersOf(event.xmotion.state)));
        break;
    default:
        break;
    }
}

// Each press is measured against the one before it, in pixels and milliseconds. A first press
// counts 1, one 300 ms later and 3 pixels away counts 2, and a third 500 ms after that starts
// again at 1.
NSInteger X11EditorWindow::clickCountOf(const XButtonEvent& event) {
    const bool near = std::abs(event.x - lastPressX_) <= kDoubleClickDistance &&
                      std::abs(event.y - lastPressY_) <= kDoubleClickDistance;
    // The count is 0 only before the first press, which therefore is not compared with the initial
    // time and position.
    const bool soon = clickCount_ > 0 && event.time - lastPressTime_ <= kDoubleClickMilliseconds;
    clickCount_ = near && soon ? clickCount_ + 1 : 1;
    lastPressTime_ = event.time;
    lastPressX_ = event.x;
    lastPressY_ = event.y;
    return clickCount_;
}

void X11EditorWindow::handleButton(const XButtonEvent& event, bool pressed) {
    const NSPoint point = pointOf(event.x, event.y);
    const NSUInteger modifiers = modifiersOf(event.state);
    switch (event.button) {
    case Button1:
        if (pressed) {
            const NSInteger clicks = clickCountOf(event);
            // Called before the toolkit gets the press, as released_ is called after it gets the
            // release, so whatever the view changes while handling either event falls between the
            // two calls.
            if (pressed_)
                pressed_();
            nsWindow_->sendEvent(
                NSEvent::mouseEvent(NSEventTypeLeftMouseDown, point, clicks, modifiers));
        } else {
            // The release repeats the count of its press, without counting anew.
            nsWindow_->sendEvent(
                NSEvent::mouseEvent(NSEventTypeLeftMouseUp, point, clickCount_, modifiers));
            if (released_)
                released_();
        }
        break;
    case kWheelUp:
    case kWheelDown:
    case kWheelLeft:
    case kWheelRight:
        // Each notch is a press and a release; the press is the step.
        if (pressed) {
            // One notch is a step of 1: up and left are positive, down and right negative.
            const CGFloat deltaY = event.button == kWheelUp     ? 1
                                   : event.button == kWheelDown ? -1
                                                                : 0;
            const CGFloat deltaX = event.button == kWheelLeft    ? 1
                                   : event.button == kWheelRight ? -1
                                                                 : 0;
            nsWindow_->sendEvent(NSEvent::scrollWheelEvent(point, deltaY, modifiers, deltaX));
        }
        break;
    default:
        break;
    }
}

void X11EditorWindow::drawChanges() {
    if (!usable())
        return;
    // A frame drawn mid-flight is followed by another at the next call, until one is drawn at
    // or after the end; from then on an unchanged tree costs nothing again.
    if (drawn_ && QDisplayChangeCount() == drawnChangeCount_ && !drawnInFlight_)
        return;
    // Read before rendering, so a change reported while the frame is drawn differs from this count
    // and leads to another frame at the next call.
    drawnChangeCount_ = QDisplayChangeCount();
    const NSView& view = *nsWindow_->contentView();
    const CFTimeInterval now = NSRunLoop::mainRunLoop()->currentTime();
    // The same time serves this question and the rendering below. With a later time for the
    // rendering, the two could disagree on whether an animation had ended.
    drawnInFlight_ = LayerRenderer::transitionsInFlight(view, now);
    // After the swap previousFrame_ is the frame drawn last, and frame_ is the older one, free to
    // be drawn over.
    std::swap(frame_, previousFrame_);
    cairo_surface_flush(frame_);
    cairo_t* cr = cairo_create(frame_);
    cairo_set_source_rgb(cr, kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    // Covers the whole image, so nothing of the older frame shows through where the view is
    // transparent.
    cairo_paint(cr);
    LayerRenderer::renderPresentation(view, cr, scale_, now);
    cairo_destroy(cr);
    // The comparison reads the pixels directly, so cairo has to finish its pending drawing first.
    cairo_surface_flush(frame_);

    if (!drawn_) {
        // Set before the call, because show does nothing until a frame has been drawn. The first
        // frame has nothing to be compared with and goes out whole.
        drawn_ = true;
        show(0, 0, width_, height_);
        return;
    }
    const PixelRect changed = differingPixels(frame_, previousFrame_);
    if (changed.width > 0)
        show(changed.x, changed.y, changed.width, changed.height);
}

// Takes window pixels, which match the frame's one to one, so the rectangles of Expose events and
// of differingPixels need no scaling. An Expose that comes before the first frame is ignored; that
// frame will cover the window.
void X11EditorWindow::show(int x, int y, int width, int height) {
    if (!drawn_ || !usable())
        return;
    cairo_t* cr = cairo_create(windowSurface_);
    cairo_set_source_surface(cr, frame_, 0, 0);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Hands cairo's pending drawing to the connection, so that the round trip below includes it.
    cairo_surface_flush(windowSurface_);
    // Waits for the server, so whoever looks at the window next (a host, a screenshot) sees it.
    XSync(display_, False);
}

} // namespace Quavelle
