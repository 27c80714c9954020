#pragma once

// The toolkit applies every model value at once. Layers and views record each property change
// with the context it was made in, so callers can see what the platform would animate and how;
// the animated ones that are on screen also start transitions (QPropertyTransitions), which
// only a renderer asked for a moment draws (LayerRenderer::renderPresentation).

#include <CoreFoundation/CFDate.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

enum class ChangeContext {
    none,           // outside any transaction or animation group
    transaction,    // innermost scope is a CATransaction begin/commit
    animationGroup, // innermost scope is an NSAnimationContext group
};

// Default duration of implicit animations and of animator changes outside a group.
inline constexpr CFTimeInterval kQDefaultAnimationDuration = 0.25;

struct PropertyChange {
    // The property's key: "backgroundColor", "hidden", "transform", "frame", "alphaValue"...
    std::string property;
    ChangeContext context = ChangeContext::none;
    // CATransaction::setDisableActions(true) was in force in an enclosing transaction.
    bool actionsDisabled = false;
    // A view change made through NSView::animator().
    bool throughAnimator = false;
    // Whether the platform would animate it: a layer that is not a view's root layer, with
    // actions enabled; or a view change through its animator.
    bool animated = false;
    // Seconds; 0 when not animated.
    CFTimeInterval duration = 0;
    // A kCAMediaTimingFunction... name when animated, else empty.
    std::string timingFunction;
};

// The most recent changes of one layer or view, oldest first.
class PropertyChangeLog {
public:
    static constexpr std::size_t kCapacity = 256;

    void record(PropertyChange change);
    const std::deque<PropertyChange>& entries() const;
    std::optional<PropertyChange> last(std::string_view property) const;
    void clear();

private:
    std::deque<PropertyChange> entries_;
};

// Counts, process-wide, every change that can alter how a view tree looks: each recorded
// property change, and each layer or view added to or taken from a tree. Whatever shows a tree
// (a window on screen) needs to draw it again only when the count has moved since it last drew.
std::uint64_t QDisplayChangeCount();
