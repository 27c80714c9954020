#pragma once

#include <AppKit/NSEvent.h>
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>

#include <X11/Xlib.h>

#include <functional>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace Quavelle {

// Shows a view in an X11 window that is a child of a host's window: the toolkit's renderer
// draws the view at a backing scale into a frame, as it is presented at the main run loop's
// time (animations part way), and only the pixels that differ from the last frame go to the
// window. Pointer events become the toolkit's events and go through NSWindow's routing. It has
// its own connection to the X server, so it never touches the host's, and X's errors on it
// are trapped (X11ErrorTrap), so a parent that is not a window or goes away first costs the
// editor its window, never the host its process; it runs on the thread that created it. The
// LV2 UI, the CLAP GUI and the VST3 view all embed the editor through it.
class X11EditorWindow {
public:
    // Shown behind the panel's transparent corners: the panel border's grey.
    static constexpr double kBackgroundGrey = 0.2;
    // X reports presses, not clicks; two presses this close in time and place are a double
    // click, as in the usual toolkits.
    static constexpr unsigned long kDoubleClickMilliseconds = 400;
    static constexpr int kDoubleClickDistance = 4;

    // nullptr when the display cannot be opened, the parent is not a window or the window is
    // not made.
    static std::unique_ptr<X11EditorWindow> create(Window parent, std::shared_ptr<NSView> view,
                                                   CGFloat scale);
    ~X11EditorWindow();
    X11EditorWindow(const X11EditorWindow&) = delete;
    X11EditorWindow& operator=(const X11EditorWindow&) = delete;

    Window windowId() const { return window_; }
    // The connection's file descriptor: readable when the server has sent events, for hosts
    // that watch it rather than calling on a timer alone.
    int connectionNumber() const { return ConnectionNumber(display_); }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    // Called as the left button goes down (before the toolkit sees the press) and after it
    // comes up (after the toolkit has seen the release).
    void setPointerHandlers(std::function<void()> pressed, std::function<void()> released);

    // Hands every X event that the server has sent by now to the toolkit.
    void handleEvents();
    // Renders a new frame when the toolkit reports a change or an animation was in flight at
    // the last one, and sends the window the pixels that differ from the last frame; they are
    // on the screen when it returns.
    void drawChanges();

private:
    X11EditorWindow(Display* display, Window window, std::shared_ptr<NSWindow> nsWindow,
                    CGFloat scale, int width, int height);

    // The window still exists and the connection holds.
    bool usable() const;
    void handle(const XEvent& event);
    void handleButton(const XButtonEvent& event, bool pressed);
    NSPoint pointOf(int x, int y) const;
    NSInteger clickCountOf(const XButtonEvent& event);
    void show(int x, int y, int width, int height);

    Display* display_;
    Window window_;
    std::shared_ptr<NSWindow> nsWindow_;
    CGFloat scale_;
    int width_;
    int height_;
    cairo_surface_t* windowSurface_ = nullptr;
    cairo_surface_t* frame_ = nullptr;
    cairo_surface_t* previousFrame_ = nullptr;
    bool drawn_ = false;
    bool gone_ = false;
    std::uint64_t drawnChangeCount_ = 0;
    bool drawnInFlight_ = false;
    std::function<void()> pressed_;
    std::function<void()> released_;
    Time lastPressTime_ = 0;
    int lastPressX_ = 0;
    int lastPressY_ = 0;
    NSInteger clickCount_ = 0;
};

} // namespace Quavelle
