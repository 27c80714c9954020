#include "ui/AnimationScopes.h"
#include "ui/DisplayChangeCount.h"

#include <AppKit/NSView.h>
#include <QuartzCore/CALayer.h>

#include <algorithm>

std::shared_ptr<CALayer> CALayer::layer() {
    return alloc<CALayer>();
}

CGRect CALayer::frame() const {
    return CGRectMake(position_.x - bounds_.size.width * 0.5,
                      position_.y - bounds_.size.height * 0.5, bounds_.size.width,
                      bounds_.size.height);
}

void CALayer::setFrame(CGRect frame) {
    bounds_ = CGRectMake(0, 0, frame.size.width, frame.size.height);
    position_ = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    recordChange("frame");
}

const std::vector<std::shared_ptr<CALayer>>& CALayer::sublayers() const {
    return sublayers_;
}

void CALayer::addSublayer(std::shared_ptr<CALayer> layer) {
    if (!layer || layer.get() == this)
        return;
    layer->removeFromSuperlayer();
    layer->superlayer_ = self<CALayer>();
    sublayers_.push_back(std::move(layer));
    QNoteDisplayChange();
}

void CALayer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    if (!parent)
        return;
    // The superlayer may hold the last reference to this layer.
    auto keepAlive = self<CALayer>();
    auto& siblings = parent->sublayers_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keepAlive), siblings.end());
    superlayer_.reset();
    QNoteDisplayChange();
}

std::shared_ptr<CALayer> CALayer::superlayer() const {
    return superlayer_.lock();
}

std::shared_ptr<NSView> CALayer::hostingView() const {
    return hostingView_.lock();
}

const std::deque<PropertyChange>& CALayer::changeLog() const {
    return changes_.entries();
}

std::optional<PropertyChange> CALayer::lastChange(std::string_view property) const {
    return changes_.last(property);
}

void CALayer::clearChangeLog() {
    changes_.clear();
}

void CALayer::recordChange(const char* property) {
    changes_.record(AnimationScopes::layerChange(property, !hostingView_.expired()));
}
