#pragma once

// Animation groups, per thread and nestable. Values change at once; the group's duration and
// timing function go into the change records and transitions of what is changed inside it (see
// PropertyChange), and act as the enclosing CATransaction's duration and timing function.

#include <Foundation/NSObject.h>

#include <functional>
#include <memory>

class CAMediaTimingFunction;

class NSAnimationContext : public NSObject {
public:
    // Runs `body` inside a new group. The completion handler, when given, runs on the calling
    // thread's run loop once the group's duration has passed after the body returns.
    static void runAnimationGroup(const std::function<void(NSAnimationContext& context)>& body,
                                  std::function<void()> completionHandler = {});
    // The innermost group's context, or nullptr outside any group.
    static NSAnimationContext* currentContext();

    NSTimeInterval duration() const; // kQDefaultAnimationDuration unless set
    void setDuration(NSTimeInterval duration);
    std::shared_ptr<CAMediaTimingFunction> timingFunction() const;
    void setTimingFunction(std::shared_ptr<CAMediaTimingFunction> function);

private:
    NSTimeInterval duration_ = 0.25;
    std::shared_ptr<CAMediaTimingFunction> timingFunction_;
};
