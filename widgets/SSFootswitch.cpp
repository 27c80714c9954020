#include "widgets/SSFootswitch.h"

#include <dispatch/dispatch.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kOnThreshold = 0.5f;

} // namespace

SSFootswitch::~SSFootswitch() {
    removeObserver();
}

std::shared_ptr<SSFootswitch> SSFootswitch::initWithFrame(NSRect frame) {
    if (!NSView::initWithFrame(frame))
        return nullptr;
    return self<SSFootswitch>();
}

void SSFootswitch::bindToParameter(std::shared_ptr<AUParameter> parameter,
                                   std::shared_ptr<AUParameterTree> tree) {
    removeObserver();
    parameter_ = parameter;
    if (!parameter || !tree)
        return;

    // The tree may call this on any thread: it only reads its captures and hands over. By the
    // time the task runs the parameter may have moved on (a second click, say), so the task
    // shows the state the parameter holds then, not the one reported.
    const AUParameterAddress address = parameter->address();
    const std::weak_ptr<SSFootswitch> weakSwitch = weakSelf<SSFootswitch>();
    const std::weak_ptr<AUParameter> weakParameter = parameter;
    observerToken_ = tree->tokenByAddingParameterObserver(
        [address, weakSwitch, weakParameter](AUParameterAddress changed, AUValue) {
            if (changed != address)
                return;
            dispatch_async(dispatch_get_main_queue(), [weakSwitch, weakParameter] {
                const auto footswitch = weakSwitch.lock();
                const auto current = weakParameter.lock();
                if (footswitch && current && footswitch->parameter_.lock() == current)
                    footswitch->show(current->value() > kOnThreshold);
            });
        });
    observedTree_ = tree;
    show(parameter->value() > kOnThreshold);
}

void SSFootswitch::mouseDown(const NSEvent& event) {
    pressedOnFace_ = onFace(event);
}

void SSFootswitch::mouseUp(const NSEvent& event) {
    const bool flip = pressedOnFace_ && onFace(event);
    pressedOnFace_ = false;
    if (!flip)
        return;
    const bool on = !isOn_;
    show(on);
    if (const auto bound = parameter_.lock())
        bound->setValue(on ? 1.0f : 0.0f);
}

bool SSFootswitch::onFace(const NSEvent& event) const {
    const NSPoint location = convertPoint(event.locationInWindow(), nullptr);
    const NSRect area = bounds();
    const CGFloat radius = std::min(NSWidth(area), NSHeight(area)) / 2;
    return std::hypot(location.x - NSMidX(area), location.y - NSMidY(area)) <= radius;
}

void SSFootswitch::show(bool on) {
    if (on == isOn_)
        return;
    isOn_ = on;
    // A copy: the handler may replace itself through setOnStateChange while it runs.
    if (StateHandler handler = onStateChange_)
        handler(on);
}

void SSFootswitch::removeObserver() {
    if (!observerToken_)
        return;
    if (auto tree = observedTree_.lock())
        tree->removeParameterObserver(observerToken_);
    observerToken_ = nullptr;
    observedTree_.reset();
}
