#pragma once

// A mouse or scroll event as a value. Wherever events come from (a test, the host tool, a
// window system), they are made with the constructors below and handed to
// NSWindow::sendEvent.

#include <Foundation/NSGeometry.h>
#include <Foundation/NSObjCRuntime.h>

enum NSEventType : NSUInteger {
    NSEventTypeLeftMouseDown = 1,
    NSEventTypeLeftMouseUp = 2,
    NSEventTypeRightMouseDown = 3,
    NSEventTypeRightMouseUp = 4,
    NSEventTypeMouseMoved = 5,
    NSEventTypeLeftMouseDragged = 6,
    NSEventTypeRightMouseDragged = 7,
    NSEventTypeScrollWheel = 22,
};

enum NSEventModifierFlags : NSUInteger {
    NSEventModifierFlagCapsLock = 1ul << 16,
    NSEventModifierFlagShift = 1ul << 17,
    NSEventModifierFlagControl = 1ul << 18,
    NSEventModifierFlagOption = 1ul << 19,
    NSEventModifierFlagCommand = 1ul << 20,
};

class NSEvent {
public:
    // A mouse event at a point in window coordinates.
    static NSEvent mouseEvent(NSEventType type, NSPoint locationInWindow, NSInteger clickCount = 1,
                              NSUInteger modifierFlags = 0);
    // A scroll-wheel event; positive deltaY scrolls up.
    static NSEvent scrollWheelEvent(NSPoint locationInWindow, CGFloat deltaY,
                                    NSUInteger modifierFlags = 0, CGFloat deltaX = 0);

    NSEventType type() const;
    NSPoint locationInWindow() const;
    NSInteger clickCount() const; // 0 for scroll events
    NSUInteger modifierFlags() const;
    CGFloat deltaX() const;
    CGFloat deltaY() const;

private:
    NSEventType type_ = NSEventTypeMouseMoved;
    NSPoint location_{};
    NSInteger clickCount_ = 0;
    NSUInteger modifierFlags_ = 0;
    CGFloat deltaX_ = 0;
    CGFloat deltaY_ = 0;
};
