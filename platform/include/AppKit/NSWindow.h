#pragma once

// A window holding one content view and routing events to it: mouse-down and scroll events go
// to the deepest visible view under the pointer; the drags and the mouse-up after a mouse-down
// go to the view that took the mouse-down, wherever the pointer is. It knows nothing of where
// events come from or where it is shown.

#include <AppKit/NSEvent.h>
#include <AppKit/NSResponder.h>
#include <Foundation/NSGeometry.h>

#include <memory>

class NSView;

class NSWindow : public NSResponder {
public:
    ~NSWindow() override;

    // A window whose content area has the rectangle's size, with an empty content view.
    std::shared_ptr<NSWindow> initWithContentRect(NSRect contentRect);

    NSRect contentRect() const;
    std::shared_ptr<NSView> contentView() const;
    // Holds the view strongly and sizes it to the content area, origin (0, 0).
    void setContentView(std::shared_ptr<NSView> view);

    void sendEvent(const NSEvent& event);

    std::shared_ptr<NSResponder> firstResponder() const;
    bool makeFirstResponder(const std::shared_ptr<NSResponder>& responder);

private:
    NSRect contentRect_{};
    std::shared_ptr<NSView> contentView_;
    std::weak_ptr<NSView> mouseDownView_;
    std::weak_ptr<NSResponder> firstResponder_;
};
