/*
 * Keeps a content view sized to the window and routes mouse and scroll events into its view tree.
 * A left press picks a view by hit test and remembers it weakly, so the drags and release that
 * follow go to that view wherever the pointer is. A scroll is hit-tested afresh. The first
 * responder is held weakly too, and reads as null once its object is gone.
 */
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>

NSWindow::~NSWindow() = default;

std::shared_ptr<NSWindow> NSWindow::initWithContentRect(NSRect contentRect) {
    if (!NSResponder::init())
        return nullptr;
    // Stored first, because setContentView sizes the view from contentRect_.
    contentRect_ = contentRect;
    setContentView(alloc<NSView>()->initWithFrame(
        NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height)));
    return self<NSWindow>();
}

NSRect NSWindow::contentRect() const {
    return contentRect_;
}

std::shared_ptr<NSView> NSWindow::contentView() const {
    return contentView_;
}

void NSWindow::setContentView(std::shared_ptr<NSView> view) {
    // The outgoing view is detached before the member is replaced; passing null then leaves the
    // window without content.
    if (contentView_)
        contentView_->setWindow(nullptr);
    contentView_ = std::move(view);
    if (!contentView_)
        return;
    contentView_->removeFromSuperview();
    contentView_->applyFrame(NSMakeRect(0, 0, contentRect_.size.width, contentRect_.size.height));
    contentView_->setWindow(self<NSWindow>());
}

void NSWindow::sendEvent(const NSEvent& event) {
    switch (event.type()) {
    case NSEventTypeLeftMouseDown: {
        auto target = contentView_ ? contentView_->hitTest(event.locationInWindow()) : nullptr;
        // Stored even when null, so a press that misses also drops the previous target.
        mouseDownView_ = target;
        if (!target)
            return;
        if (target->acceptsFirstResponder())
            makeFirstResponder(target);
        target->mouseDown(event);
        return;
    }
    case NSEventTypeLeftMouseDragged:
        if (auto target = mouseDownView_.lock())
            target->mouseDragged(event);
        return;
    case NSEventTypeLeftMouseUp:
        if (auto target = mouseDownView_.lock()) {
            // Cleared before the call, so a handler that sends further events finds no press in
            // progress.
            mouseDownView_.reset();
            target->mouseUp(event);
        }
        return;
    case NSEventTypeScrollWheel:
        if (auto target = contentView_ ? contentView_->hitTest(event.locationInWindow()) : nullptr)
            target->scrollWheel(event);
        return;
    default:
        // Right-button and move events have no handlers in this toolkit.
        return;
    }
}

std::shared_ptr<NSResponder> NSWindow::firstResponder() const {
    return firstResponder_.lock();
}

bool NSWindow::makeFirstResponder(const std::shared_ptr<NSResponder>& responder) {
    // Null is accepted and clears the responder; a refusal leaves the current one in place.
    if (responder && !responder->acceptsFirstResponder())
        return false;
    firstResponder_ = responder;
    return true;
}
