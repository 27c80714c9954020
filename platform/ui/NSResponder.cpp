/*
 * Passes unhandled mouse and scroll events along the responder chain until an override takes them.
 * With the default nextResponder the chain ends and the event is dropped.
 */
#include <AppKit/NSResponder.h>

void NSResponder::mouseDown(const NSEvent& event) {
    if (auto next = nextResponder())
        next->mouseDown(event);
}

void NSResponder::mouseDragged(const NSEvent& event) {
    if (auto next = nextResponder())
        next->mouseDragged(event);
}

void NSResponder::mouseUp(const NSEvent& event) {
    if (auto next = nextResponder())
        next->mouseUp(event);
}

void NSResponder::scrollWheel(const NSEvent& event) {
    if (auto next = nextResponder())
        next->scrollWheel(event);
}

bool NSResponder::acceptsFirstResponder() const {
    return false;
}

std::shared_ptr<NSResponder> NSResponder::nextResponder() const {
    return nullptr;
}
