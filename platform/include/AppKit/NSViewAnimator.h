#pragma once

// The proxy that NSView::animator() returns: its setters change the view like the view's own
// setters and record the change as animated, with the current NSAnimationContext group's
// duration and timing (kQDefaultAnimationDuration outside a group); hidden and alphaValue
// changes of a view in a window also start a transition (NSView::presentation).

#include <Foundation/NSGeometry.h>

#include <memory>

class NSView;

class NSViewAnimator {
public:
    explicit NSViewAnimator(std::shared_ptr<NSView> view);

    void setHidden(bool hidden);
    void setFrame(NSRect frame);
    void setAlphaValue(CGFloat alpha);

private:
    std::shared_ptr<NSView> view_;
};
