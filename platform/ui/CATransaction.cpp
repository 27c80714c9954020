/*
 * Opens and closes transactions on the calling thread's scope stack, and reads or changes their
 * settings. Getters search all the open scopes, while setters write to the innermost one and do
 * nothing when none is open. Each begin needs a commit on the same thread, or its settings go on
 * applying to later changes there.
 */
#include "ui/AnimationScopes.h"

#include <AppKit/NSAnimationContext.h>
#include <QuartzCore/CATransaction.h>

void CATransaction::begin() {
    // The new scope has nothing set, so it inherits from the scopes around it.
    AnimationScopes::stack().push_back({});
}

void CATransaction::commit() {
    auto& scopes = AnimationScopes::stack();
    // An animation group on top is left alone: commit closes transactions only.
    if (!scopes.empty() && scopes.back().kind == ChangeContext::transaction)
        scopes.pop_back();
}

bool CATransaction::disableActions() {
    return AnimationScopes::disableActions();
}

void CATransaction::setDisableActions(bool flag) {
    auto& scopes = AnimationScopes::stack();
    // This flag is kept in the scope itself, even for a group.
    if (!scopes.empty())
        scopes.back().disableActions = flag;
}

CFTimeInterval CATransaction::animationDuration() {
    return AnimationScopes::duration();
}

// Inside an animation group the group is the current transaction, so its settings change.
void CATransaction::setAnimationDuration(CFTimeInterval duration) {
    auto& scopes = AnimationScopes::stack();
    if (scopes.empty())
        return;
    if (scopes.back().group)
        scopes.back().group->setDuration(duration);
    else
        scopes.back().duration = duration;
}

std::shared_ptr<CAMediaTimingFunction> CATransaction::animationTimingFunction() {
    return AnimationScopes::timingFunction();
}

void CATransaction::setAnimationTimingFunction(std::shared_ptr<CAMediaTimingFunction> function) {
    auto& scopes = AnimationScopes::stack();
    if (scopes.empty())
        return;
    if (scopes.back().group)
        scopes.back().group->setTimingFunction(std::move(function));
    else
        scopes.back().timingFunction = std::move(function);
}
