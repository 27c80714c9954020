/*
 * Animates property values by keeping at most one transition per property and working out its
 * value on demand. follow starts, redirects or cancels a transition when a property changes;
 * valueAt then gives the eased value at a time, or nullopt when that property has nothing running.
 * Times are compared as whole nanoseconds, and a transition is already over at its end time.
 */
#include <Foundation/NSRunLoop.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <QuartzCore/QPropertyTransitions.h>

#include <algorithm>
#include <cmath>

namespace {

// As the run loop rounds its times, so a time read from its clock comes back exact.
long long toNanoseconds(CFTimeInterval seconds) {
    return std::llround(seconds * 1e9);
}

} // namespace

void QPropertyTransitions::follow(const PropertyChange& change,
                                  std::optional<QTransitionValue> before,
                                  std::optional<QTransitionValue> after, bool onScreen) {
    const long long durationNanoseconds = toNanoseconds(change.duration);
    // A change that can't be animated also ends a running transition, or valueAt would go on
    // reporting the old motion. A duration under half a nanosecond rounds to 0 and lands here too,
    // which keeps the divisor in valueAt above zero.
    if (!change.animated || !onScreen || !before || !after || durationNanoseconds <= 0) {
        end(change.property);
        return;
    }
    const CFTimeInterval now = NSRunLoop::mainRunLoop()->currentTime();
    const long long nowNanoseconds = toNanoseconds(now);
    // Read before the erase below, since it comes from the transition being replaced. A linear
    // move from 0 to 10 that is sent back to 0 halfway starts from 5, without a jump.
    const QTransitionValue from = valueAt(change.property, now).value_or(*before);
    std::erase_if(transitions_, [&](const Transition& transition) {
        return transition.property == change.property ||
               transition.endNanoseconds <= nowNanoseconds;
    });
    // Nothing would show between the two.
    if (from == *after)
        return;
    auto timing = CAMediaTimingFunction::functionWithName(change.timingFunction);
    if (!timing)
        timing = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault);
    transitions_.push_back({change.property, from, *after, nowNanoseconds,
                            nowNanoseconds + durationNanoseconds, std::move(timing)});
}

std::optional<QTransitionValue> QPropertyTransitions::valueAt(std::string_view property,
                                                              CFTimeInterval time) const {
    const long long now = toNanoseconds(time);
    for (const Transition& transition : transitions_) {
        if (transition.property != property || now >= transition.endNanoseconds)
            continue;
        const double timeFraction =
            static_cast<double>(now - transition.startNanoseconds) /
            static_cast<double>(transition.endNanoseconds - transition.startNanoseconds);
        const double eased = transition.timingFunction->easedFraction(timeFraction);
        QTransitionValue value;
        // Components move separately: from 2 to 6 at an eased fraction of 0.25 gives 3.
        for (std::size_t i = 0; i < value.size(); ++i)
            value[i] = transition.from[i] + (transition.to[i] - transition.from[i]) * eased;
        return value;
    }
    return std::nullopt;
}

bool QPropertyTransitions::inFlight(CFTimeInterval time) const {
    const long long now = toNanoseconds(time);
    return std::any_of(transitions_.begin(), transitions_.end(),
                       [now](const Transition& t) { return now < t.endNanoseconds; });
}

void QPropertyTransitions::end(std::string_view property) {
    std::erase_if(transitions_, [property](const Transition& transition) {
        return transition.property == property;
    });
}
