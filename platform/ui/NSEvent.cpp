/*
 * Builds event values through two factories, one for mouse events and one for scrolling, and
 * exposes their fields through plain getters.
 */
#include <AppKit/NSEvent.h>

// The scroll deltas keep their member defaults, since a mouse event has none to supply.
NSEvent NSEvent::mouseEvent(NSEventType type, NSPoint locationInWindow, NSInteger clickCount,
                            NSUInteger modifierFlags) {
    NSEvent event;
    event.type_ = type;
    event.location_ = locationInWindow;
    event.clickCount_ = clickCount;
    event.modifierFlags_ = modifierFlags;
    return event;
}

// The vertical delta comes before the modifiers and the horizontal one last, which is easy to swap
// at a call site because the arguments are all numeric.
NSEvent NSEvent::scrollWheelEvent(NSPoint locationInWindow, CGFloat deltaY,
                                  NSUInteger modifierFlags, CGFloat deltaX) {
    NSEvent event;
    event.type_ = NSEventTypeScrollWheel;
    event.location_ = locationInWindow;
    event.modifierFlags_ = modifierFlags;
    event.deltaX_ = deltaX;
    event.deltaY_ = deltaY;
    return event;
}

NSEventType NSEvent::type() const {
    return type_;
}
NSPoint NSEvent::locationInWindow() const {
    return location_;
}
NSInteger NSEvent::clickCount() const {
    return clickCount_;
}
NSUInteger NSEvent::modifierFlags() const {
    return modifierFlags_;
}
CGFloat NSEvent::deltaX() const {
    return deltaX_;
}
CGFloat NSEvent::deltaY() const {
    return deltaY_;
}
