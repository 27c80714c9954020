/*
 * Works out, for a property change made now on this thread, whether it animates, for how long and
 * along which curve. Settings are looked up from the innermost open scope outwards, so a value
 * that one scope leaves unset comes from the scope around it. layerChange and viewChange decide
 * whether the change animates, and describe copies the settings in force into the PropertyChange,
 * so scopes closed later do not alter it.
 */
#include "ui/AnimationScopes.h"

#include <AppKit/NSAnimationContext.h>
#include <QuartzCore/CAMediaTimingFunction.h>

std::vector<AnimationScopes::Scope>& AnimationScopes::stack() {
    // One stack per thread: scopes opened on one thread do not affect changes made on another.
    thread_local std::vector<Scope> scopes;
    return scopes;
}

bool AnimationScopes::disableActions() {
    const auto& scopes = stack();
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
        if (it->disableActions)
            return *it->disableActions;
    return false;
}

CFTimeInterval AnimationScopes::duration() {
    const auto& scopes = stack();
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        // A group ends the search because it always supplies a duration. A transaction ends it
        // only when its own duration is set.
        if (it->group)
            return it->group->duration();
        if (it->duration)
            return *it->duration;
    }
    return kQDefaultAnimationDuration;
}

std::shared_ptr<CAMediaTimingFunction> AnimationScopes::timingFunction() {
    const auto& scopes = stack();
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        // Unlike the duration, a group's curve may be missing, and then the search goes on
        // outwards.
        if (it->group) {
            if (auto function = it->group->timingFunction())
                return function;
        } else if (it->timingFunction) {
            return it->timingFunction;
        }
    }
    return nullptr;
}

namespace {

PropertyChange describe(const char* property, bool animated, bool throughAnimator) {
    PropertyChange change;
    change.property = property;
    const auto& scopes = AnimationScopes::stack();
    change.context = scopes.empty() ? ChangeContext::none : scopes.back().kind;
    change.actionsDisabled = AnimationScopes::disableActions();
    change.throughAnimator = throughAnimator;
    change.animated = animated;
    if (animated) {
        change.duration = AnimationScopes::duration();
        auto function = AnimationScopes::timingFunction();
        change.timingFunction = function ? function->name() : kCAMediaTimingFunctionDefault;
    }
    return change;
}

} // namespace

PropertyChange AnimationScopes::layerChange(const char* property, bool isViewRootLayer) {
    // A view's root layer never animates implicitly; other layers do unless actions are off.
    return describe(property, !isViewRootLayer && !disableActions(), false);
}

PropertyChange AnimationScopes::viewChange(const char* property, bool throughAnimator) {
    // Only the animator makes a view change animate. Disabled actions are noted in the record but
    // do not stop it.
    return describe(property, throughAnimator, throughAnimator);
}
