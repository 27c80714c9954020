/*
 * Lets a test speak in a widget's coordinates while the events take the window's route. Each
 * helper shifts its point by the widget's frame origin, builds an NSEvent and passes it to
 * sendEvent.
 */
#pragma once

#include <AppKit/NSEvent.h>
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>

#include <memory>

// A window whose content view holds one widget, so that tests reach the widget through the
// window's event routing. Points are given in the widget's own coordinates.
class WidgetWindow {
public:
    WidgetWindow(std::shared_ptr<NSView> widget, NSSize windowSize = NSMakeSize(300, 300))
        : widget_(std::move(widget)) {
        window_ = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(0, 0, windowSize.width, windowSize.height));
        window_->contentView()->addSubview(widget_);
    }

    NSWindow& window() const { return *window_; }

    void mouseDown(NSPoint at, NSInteger clicks = 1, NSUInteger flags = 0) const {
        send(NSEventTypeLeftMouseDown, at, clicks, flags);
    }
    void mouseDragged(NSPoint at, NSUInteger flags = 0) const {
        send(NSEventTypeLeftMouseDragged, at, 1, flags);
    }
    void mouseUp(NSPoint at, NSInteger clicks = 1) const {
        send(NSEventTypeLeftMouseUp, at, clicks, 0);
    }
    void click(NSPoint at, NSInteger clicks = 1) const {
        // Both events carry the same count, so click(at, 2) sends one press and release, without
        // the first click of a real double click.
        mouseDown(at, clicks);
        mouseUp(at, clicks);
    }
    void scroll(NSPoint at, CGFloat deltaY, NSUInteger flags = 0) const {
        window_->sendEvent(NSEvent::scrollWheelEvent(inWindow(at), deltaY, flags));
    }

private:
    // The origin is read on each call, so a moved widget is still hit. With a frame at (20, 10),
    // the point (5, 5) becomes (25, 15).
    NSPoint inWindow(NSPoint at) const {
        const NSRect frame = widget_->frame();
        return NSMakePoint(at.x + frame.origin.x, at.y + frame.origin.y);
    }
    void send(NSEventType type, NSPoint at, NSInteger clicks, NSUInteger flags) const {
        window_->sendEvent(NSEvent::mouseEvent(type, inWindow(at), clicks, flags));
    }

    std::shared_ptr<NSView> widget_;
    std::shared_ptr<NSWindow> window_;
};
