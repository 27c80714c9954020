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

CGRect CALayer::bounds() const {
    return bounds_;
}

void CALayer::setBounds(CGRect bounds) {
    bounds_ = bounds;
    recordChange("bounds");
}

CGPoint CALayer::position() const {
    return position_;
}

void CALayer::setPosition(CGPoint position) {
    position_ = position;
    recordChange("position");
}

CGColorRef CALayer::backgroundColor() const {
    return backgroundColor_;
}

void CALayer::setBackgroundColor(CGColorRef color) {
    backgroundColor_ = std::move(color);
    recordChange("backgroundColor");
}

CGFloat CALayer::cornerRadius() const {
    return cornerRadius_;
}

void CALayer::setCornerRadius(CGFloat radius) {
    cornerRadius_ = radius;
    recordChange("cornerRadius");
}

CGFloat CALayer::borderWidth() const {
    return borderWidth_;
}

void CALayer::setBorderWidth(CGFloat width) {
    borderWidth_ = width;
    recordChange("borderWidth");
}

CGColorRef CALayer::borderColor() const {
    return borderColor_;
}

void CALayer::setBorderColor(CGColorRef color) {
    borderColor_ = std::move(color);
    recordChange("borderColor");
}

CGColorRef CALayer::shadowColor() const {
    return shadowColor_;
}

void CALayer::setShadowColor(CGColorRef color) {
    shadowColor_ = std::move(color);
    recordChange("shadowColor");
}

CGSize CALayer::shadowOffset() const {
    return shadowOffset_;
}

void CALayer::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    recordChange("shadowOffset");
}

CGFloat CALayer::shadowRadius() const {
    return shadowRadius_;
}

void CALayer::setShadowRadius(CGFloat radius) {
    shadowRadius_ = radius;
    recordChange("shadowRadius");
}

float CALayer::shadowOpacity() const {
    return shadowOpacity_;
}

void CALayer::setShadowOpacity(float opacity) {
    shadowOpacity_ = opacity;
    recordChange("shadowOpacity");
}

float CALayer::opacity() const {
    return opacity_;
}

void CALayer::setOpacity(float opacity) {
    opacity_ = opacity;
    recordChange("opacity");
}

bool CALayer::hidden() const {
    return hidden_;
}

void CALayer::setHidden(bool hidden) {
    hidden_ = hidden;
    recordChange("hidden");
}

std::shared_ptr<NSImage> CALayer::contents() const {
    return contents_;
}

void CALayer::setContents(std::shared_ptr<NSImage> image) {
    contents_ = std::move(image);
    recordChange("contents");
}

const std::string& CALayer::contentsGravity() const {
    return contentsGravity_;
}

void CALayer::setContentsGravity(std::string gravity) {
    contentsGravity_ = std::move(gravity);
    recordChange("contentsGravity");
}

CGFloat CALayer::contentsScale() const {
    return contentsScale_;
}

void CALayer::setContentsScale(CGFloat scale) {
    contentsScale_ = scale;
    recordChange("contentsScale");
}

CATransform3D CALayer::transform() const {
    return transform_;
}

void CALayer::setTransform(const CATransform3D& transform) {
    transform_ = transform;
    recordChange("transform");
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
