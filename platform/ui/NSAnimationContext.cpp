/*
 * Runs a body of property changes inside an animation group and schedules its completion. The
 * group is an entry on the AnimationScopes stack, held there as a raw pointer for as long as the
 * body runs. currentContext searches that same stack, so code called from the body can find the
 * context and adjust its duration or timing function.
 */
#include "ui/AnimationScopes.h"

#include <AppKit/NSAnimationContext.h>
#include <Foundation/NSTimer.h>
#include <QuartzCore/CAMediaTimingFunction.h>

#include <algorithm>

namespace {

// Closes the group's scope, and any transaction left open inside it, even if the body throws.
class GroupScope {
public:
    explicit GroupScope(NSAnimationContext* context) : context_(context) {
        AnimationScopes::Scope scope;
        scope.kind = ChangeContext::animationGroup;
        scope.group = context;
        AnimationScopes::stack().push_back(scope);
    }
    ~GroupScope() {
        auto& scopes = AnimationScopes::stack();
        // Erasing from this group's entry to the end drops the scopes opened after it as well,
        // while enclosing groups below stay.
        auto mine = std::find_if(scopes.begin(), scopes.end(),
                                 [this](const auto& s) { return s.group == context_; });
        scopes.erase(mine, scopes.end());
    }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

private:
    NSAnimationContext* context_;
};

} // namespace

void NSAnimationContext::runAnimationGroup(
    const std::function<void(NSAnimationContext& context)>& body,
    std::function<void()> completionHandler) {
    // Created outside the block so that it outlives the scope's raw pointer and can still be asked
    // for its duration.
    auto context = alloc<NSAnimationContext>();
    {
        GroupScope scope(context.get());
        if (body)
            body(*context);
    }
    if (completionHandler) {
        // The duration is read after the body, so a value set there decides the delay. The timer
        // does not repeat, and the completion runs from it, outside the group.
        NSTimer::scheduledTimerWithTimeInterval(
            context->duration(), false,
            [completion = std::move(completionHandler)](const std::shared_ptr<NSTimer>&) {
                completion();
            });
    }
}

NSAnimationContext* NSAnimationContext::currentContext() {
    const auto& scopes = AnimationScopes::stack();
    // Searches from the innermost scope outwards and passes over entries that carry no group, so
    // nested groups see their own context.
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
        if (it->group)
            return it->group;
    return nullptr;
}

NSTimeInterval NSAnimationContext::duration() const {
    return duration_;
}

void NSAnimationContext::setDuration(NSTimeInterval duration) {
    duration_ = duration;
}

std::shared_ptr<CAMediaTimingFunction> NSAnimationContext::timingFunction() const {
    return timingFunction_;
}

void NSAnimationContext::setTimingFunction(std::shared_ptr<CAMediaTimingFunction> function) {
    timingFunction_ = std::move(function);
}
