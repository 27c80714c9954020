#pragma once

// Explicit transactions, per thread and nestable. A setting made in a transaction holds for
// the changes made until its commit, including those in nested transactions that do not set
// it themselves. Outside begin/commit the setters do nothing (there is no implicit
// transaction that they could apply to).

#include <CoreFoundation/CFDate.h>

#include <memory>

class CAMediaTimingFunction;

class CATransaction {
public:
    CATransaction() = delete;

    static void begin();
    // Ends the innermost transaction; without one, does nothing.
    static void commit();

    static bool disableActions();
    static void setDisableActions(bool flag);
    // kQDefaultAnimationDuration unless set.
    static CFTimeInterval animationDuration();
    static void setAnimationDuration(CFTimeInterval duration);
    static std::shared_ptr<CAMediaTimingFunction> animationTimingFunction();
    static void setAnimationTimingFunction(std::shared_ptr<CAMediaTimingFunction> function);
};
