/*
 * Forwards hidden, frame and alpha changes to the view it shares, passing a true flag; a frame is
 * applied before it is recorded.
 */
#include <AppKit/NSView.h>
#include <AppKit/NSViewAnimator.h>

NSViewAnimator::NSViewAnimator(std::shared_ptr<NSView> view) : view_(std::move(view)) {}

void NSViewAnimator::setHidden(bool hidden) {
    view_->storeHidden(hidden, true);
}

void NSViewAnimator::setFrame(NSRect frame) {
    view_->applyFrame(frame);
    view_->recordChange("frame", true, std::nullopt);
}

void NSViewAnimator::setAlphaValue(CGFloat alpha) {
    view_->storeAlphaValue(alpha, true);
}
