#pragma once

// The transitions in flight of one layer or view. Model values apply at once; where the
// platform would animate a change (PropertyChange::animated), the object also keeps the
// transition from the value it showed to the new one, so that a renderer asked for a moment
// can draw it part way. Times are seconds on the main run loop's clock, compared in whole
// nanoseconds as the loop keeps them, so a transition ends exactly when the clock reaches its
// start plus its duration.

#include <CoreFoundation/CFDate.h>
#include <CoreGraphics/CGGeometry.h>
#include <QuartzCore/PropertyChange.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CAMediaTimingFunction;

// A property's value as a transition interpolates it, component by component: a number in the
// first component, a colour's RGBA, or visibility (1 shown, 0 hidden).
using QTransitionValue = std::array<CGFloat, 4>;

class QPropertyTransitions {
public:
    // Follows a change just recorded, whose model value went from `before` to `after` (nullopt
    // for a value that does not interpolate). An animated change of an object that is on screen
    // starts a transition from the value presented now (mid-flight, the running transition's)
    // to `after`; any other change ends the property's transition, so it jumps. Off screen
    // there is nothing shown to move from: a tree being built does not animate its set-up.
    void follow(const PropertyChange& change, std::optional<QTransitionValue> before,
                std::optional<QTransitionValue> after, bool onScreen);

    // The value presented at `time` while the property is in flight; nullopt otherwise (the
    // model value shows).
    std::optional<QTransitionValue> valueAt(std::string_view property, CFTimeInterval time) const;
    bool inFlight(CFTimeInterval time) const;

private:
    struct Transition {
        std::string property;
        QTransitionValue from{};
        QTransitionValue to{};
        long long startNanoseconds = 0;
        long long endNanoseconds = 0;
        std::shared_ptr<CAMediaTimingFunction> timingFunction;
    };

    void end(std::string_view property);

    std::vector<Transition> transitions_;
};
