#pragma once

// The calling thread's open transactions and animation groups, innermost last, and how a
// property change made now is to be recorded.

#include <QuartzCore/PropertyChange.h>

#include <memory>
#include <optional>
#include <vector>

class CAMediaTimingFunction;
class NSAnimationContext;

class AnimationScopes {
public:
    struct Scope {
        ChangeContext kind = ChangeContext::transaction;
        // Set for animation groups; the group's duration and timing function live there.
        NSAnimationContext* group = nullptr;
        std::optional<bool> disableActions;
        std::optional<CFTimeInterval> duration;
        std::shared_ptr<CAMediaTimingFunction> timingFunction;
    };

    static std::vector<Scope>& stack();

    static bool disableActions();
    static CFTimeInterval duration();
    static std::shared_ptr<CAMediaTimingFunction> timingFunction();

    static PropertyChange layerChange(const char* property, bool isViewRootLayer);
    static PropertyChange viewChange(const char* property, bool throughAnimator);
};
