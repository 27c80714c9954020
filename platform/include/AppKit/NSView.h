#pragma once

// A view: a rectangle in its superview (frame) with its own coordinates (bounds, origin 0,
// y up; no view is flipped). A layer-backed view (setWantsLayer) draws through its root layer,
// which always covers its bounds; subviews draw in front of the root layer and its sublayers,
// later ones in front. Views are used on the main thread only.

#include <AppKit/NSResponder.h>
#include <AppKit/NSViewAnimator.h>
#include <AppKit/NSViewPresentation.h>
#include <Foundation/NSGeometry.h>
#include <QuartzCore/PropertyChange.h>
#include <QuartzCore/QPropertyTransitions.h>

#include <memory>
#include <optional>
#include <vector>

class CALayer;
class NSWindow;

class NSView : public NSResponder {
public:
    ~NSView() override;

    std::shared_ptr<NSView> initWithFrame(NSRect frame);

    NSRect frame() const;
    void setFrame(NSRect frame);
    NSRect bounds() const;

    const std::vector<std::shared_ptr<NSView>>& subviews() const;
    // Puts the view in front of its new siblings, taking it from any earlier superview.
    void addSubview(std::shared_ptr<NSView> view);
    void removeFromSuperview();
    std::shared_ptr<NSView> superview() const;
    std::shared_ptr<NSWindow> window() const;

    bool hidden() const; // a hidden view draws nothing and takes no events, subviews included
    void setHidden(bool hidden);
    CGFloat alphaValue() const; // default 1; the opacity of the view and its subviews
    void setAlphaValue(CGFloat alpha);

    virtual bool isFlipped() const; // NO

    bool wantsLayer() const;
    // YES creates the root layer (once; it is kept when switched off again).
    void setWantsLayer(bool flag);
    std::shared_ptr<CALayer> layer() const;

    // A point in `view`'s coordinates, or in window coordinates when `view` is nullptr, in this
    // view's coordinates.
    NSPoint convertPoint(NSPoint point, const std::shared_ptr<NSView>& view) const;
    // The deepest visible view at a point given in the superview's coordinates (this view's
    // frame), front-most subviews first; nullptr when the point lies outside.
    std::shared_ptr<NSView> hitTest(NSPoint point);

    NSViewAnimator animator();

    std::shared_ptr<NSResponder> nextResponder() const override;

    const std::deque<PropertyChange>& changeLog() const;
    std::optional<PropertyChange> lastChange(std::string_view property) const;
    void clearChangeLog();

    // What the view shows at `time` on the main run loop's clock; without a time, the model
    // values. Changes through the animator of hidden (a fade) and alphaValue move; the frame
    // jumps, as hit-testing follows the model.
    NSViewPresentation presentation(std::optional<CFTimeInterval> time) const;
    // Whether one of this view's own transitions (not its layers') is in flight at `time`.
    bool transitionsInFlight(CFTimeInterval time) const;

private:
    friend class NSViewAnimator;
    friend class NSWindow;

    void applyFrame(NSRect frame);
    void storeHidden(bool hidden, bool throughAnimator);
    void storeAlphaValue(CGFloat alpha, bool throughAnimator);
    void recordChange(const char* property, bool throughAnimator,
                      std::optional<QTransitionValue> before);
    // The model value of hidden or alphaValue as transitions move it; nullopt for the others.
    std::optional<QTransitionValue> transitionValue(std::string_view property) const;
    void setWindow(const std::shared_ptr<NSWindow>& window);

    NSRect frame_{};
    std::vector<std::shared_ptr<NSView>> subviews_;
    std::weak_ptr<NSView> superview_;
    std::weak_ptr<NSWindow> window_;
    bool hidden_ = false;
    CGFloat alphaValue_ = 1;
    bool wantsLayer_ = false;
    std::shared_ptr<CALayer> layer_;
    PropertyChangeLog changes_;
    QPropertyTransitions transitions_;
};
