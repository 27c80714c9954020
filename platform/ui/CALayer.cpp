/*
 * Keeps a layer's geometry, its place in the layer tree and the history of its property changes. A
 * layer owns its sublayers, while the links to its superlayer and hosting view are weak, so the
 * tree holds no ownership cycle. recordChange asks AnimationScopes how a change is to happen,
 * passes the old and new values to the transitions and then logs it. presentation lays the values
 * still in transition over the stored ones, which gives the layer's look at a chosen time.
 */
#include "ui/AnimationScopes.h"
#include "ui/DisplayChangeCount.h"

#include <AppKit/NSView.h>
#include <QuartzCore/CALayer.h>

#include <algorithm>

namespace {

std::optional<QTransitionValue> colorValue(const CGColorRef& color) {
    if (!color)
        return QTransitionValue{0, 0, 0, 0}; // no colour: transparent black, as it draws
    // A pattern has no four components to blend, so it offers no transition value.
    if (color->pattern)
        return std::nullopt;
    return color->components;
}

CGColorRef colorOf(const QTransitionValue& value) {
    return CGColorCreateGenericRGB(value[0], value[1], value[2], value[3]);
}

} // namespace

std::shared_ptr<CALayer> CALayer::layer() {
    return alloc<CALayer>();
}

CGRect CALayer::frame() const {
    // The position is the centre of the bounds: position (50, 40) with bounds of 20 by 10 gives an
    // origin of (40, 35).
    return CGRectMake(position_.x - bounds_.size.width * 0.5,
                      position_.y - bounds_.size.height * 0.5, bounds_.size.width,
                      bounds_.size.height);
}

void CALayer::setFrame(CGRect frame) {
    bounds_ = CGRectMake(0, 0, frame.size.width, frame.size.height);
    position_ = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    // transitionValue knows no "frame", so the change is logged without an old or a new value to
    // blend.
    recordChange("frame", std::nullopt);
}

const std::vector<std::shared_ptr<CALayer>>& CALayer::sublayers() const {
    return sublayers_;
}

void CALayer::addSublayer(std::shared_ptr<CALayer> layer) {
    if (!layer || layer.get() == this)
        return;
    // Detaching first keeps a layer in one sublayer list at a time. Adding it again to the same
    // superlayer moves it to the end, which is painted last.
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
    // Only the parent's list and this layer's back link change; its own sublayers stay attached
    // and leave with it.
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

CALayerPresentation CALayer::presentation(std::optional<CFTimeInterval> time) const {
    CALayerPresentation shown{hidden_,      opacity_,       backgroundColor_, borderColor_,
                              shadowColor_, shadowOpacity_, shadowRadius_};
    // Without a time the stored values are returned as they are, ignoring transitions.
    if (!time)
        return shown;
    if (auto opacity = transitions_.valueAt("opacity", *time))
        shown.opacity = static_cast<float>((*opacity)[0]);
    // While visibility is changing the layer counts as shown, and the fade multiplies the opacity
    // found above: opacity 0.8 at visibility 0.25 gives 0.2. This has to follow the opacity step,
    // which would otherwise overwrite the product.
    if (auto visibility = transitions_.valueAt("hidden", *time)) {
        shown.hidden = false;
        shown.opacity *= static_cast<float>((*visibility)[0]);
    }
    if (auto color = transitions_.valueAt("backgroundColor", *time))
        shown.backgroundColor = colorOf(*color);
    if (auto color = transitions_.valueAt("borderColor", *time))
        shown.borderColor = colorOf(*color);
    if (auto color = transitions_.valueAt("shadowColor", *time))
        shown.shadowColor = colorOf(*color);
    if (auto opacity = transitions_.valueAt("shadowOpacity", *time))
        shown.shadowOpacity = static_cast<float>((*opacity)[0]);
    if (auto radius = transitions_.valueAt("shadowRadius", *time))
        shown.shadowRadius = (*radius)[0];
    return shown;
}

bool CALayer::transitionsInFlight(CFTimeInterval time) const {
    return transitions_.inFlight(time);
}

void CALayer::recordChange(const char* property, std::optional<QTransitionValue> before) {
    // A live hosting view marks this as a view's root layer, whose changes do not animate
    // implicitly.
    PropertyChange change = AnimationScopes::layerChange(property, !hostingView_.expired());
    // The new value is read from the fields here, so a setter must store it before calling
    // recordChange. The log comes last because it takes the record by move.
    transitions_.follow(change, before, transitionValue(property), change.animated && onScreen());
    changes_.record(std::move(change));
}

std::optional<QTransitionValue> CALayer::transitionValue(std::string_view property) const {
    if (property == "opacity")
        return QTransitionValue{opacity_};
    // Visibility as a number, so that hiding runs from 1 down to 0 like a fade.
    if (property == "hidden")
        return QTransitionValue{hidden_ ? 0.0 : 1.0};
    if (property == "backgroundColor")
        return colorValue(backgroundColor_);
    if (property == "borderColor")
        return colorValue(borderColor_);
    if (property == "shadowColor")
        return colorValue(shadowColor_);
    if (property == "shadowOpacity")
        return QTransitionValue{shadowOpacity_};
    if (property == "shadowRadius")
        return QTransitionValue{shadowRadius_};
    return std::nullopt;
}

bool CALayer::onScreen() const {
    const CALayer* top = this;
    std::shared_ptr<CALayer> holder;
    // Climbs to the topmost layer, since only that one's hosting view is asked for a window. The
    // holder keeps the current ancestor alive while the raw pointer refers to it.
    while (auto parent = top->superlayer_.lock()) {
        holder = std::move(parent);
        top = holder.get();
    }
    const auto view = top->hostingView_.lock();
    return view && view->window();
}
