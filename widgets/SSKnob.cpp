/*
 * Turns mouse input into a position between 0 and 1 and maps it onto the value range, and setValue
 * then clamps, stores, redraws and writes to the parameter. Changes made elsewhere come back
 * through the tree's observer, hop to the main queue and go straight into value_ without another
 * write. The layers hold no state of their own, so they can be discarded and rebuilt from the
 * members at any time. initWithFrame has to succeed first, because redrawing uses the body layer
 * without checking for it.
 */
#include "widgets/SSKnob.h"

#include <AppKit/NSFont.h>
#include <AppKit/NSScreen.h>
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CATextLayer.h>
#include <QuartzCore/CATransaction.h>
#include <dispatch/dispatch.h>

#include <algorithm>
#include <numbers>

namespace {

// Distance from the top edge of the view to the top of the body.
constexpr CGFloat kBodyTopMargin = 20;
// The halo reaches this far beyond the body on every side.
constexpr CGFloat kHaloWidth = 6;
constexpr CGFloat kIndicatorWidth = 8;
// Share of the whole range per point of drag: 200 points cover it, or 1000 with Shift held.
constexpr double kDragStep = 0.005;
constexpr double kFineDragStep = 0.001;
// Share of the range per unit of deltaY: 50 units cover it, or 200 with Shift held.
constexpr double kScrollStep = 0.02;
constexpr double kFineScrollStep = 0.005;

bool shiftHeld(const NSEvent& event) {
    return (event.modifierFlags() & NSEventModifierFlagShift) != 0;
}

std::shared_ptr<CATextLayer> makeTextLayer(CGRect frame, std::shared_ptr<NSFont> font,
                                           CGFloat fontSize, CGColorRef color) {
    auto layer = CATextLayer::layer();
    layer->setFrame(frame);
    layer->setFont(std::move(font));
    // The text layer ignores the size carried by the font object, so it is given separately.
    layer->setFontSize(fontSize);
    layer->setForegroundColor(std::move(color));
    layer->setAlignmentMode(kCAAlignmentCenter);
    // At the default scale of 1 the text would look blurred on a Retina display. The scale is read
    // once, when the layer is made.
    layer->setContentsScale(NSScreen::mainScreen()->backingScaleFactor());
    return layer;
}

} // namespace

SSKnob::~SSKnob() {
    removeObserver();
}

std::shared_ptr<SSKnob> SSKnob::initWithFrame(NSRect frame, std::string label) {
    if (!NSView::initWithFrame(frame))
        return nullptr;
    label_ = std::move(label);
    accentColor_ = NSColor::colorWithRed(0.65, 0.35, 0.75, 1.0);
    // The view has to be layer-backed before layer() is used here and in setupLayers.
    setWantsLayer(true);
    layer()->setBackgroundColor(NSColor::clearColor()->CGColor());
    setupLayers();
    return self<SSKnob>();
}

void SSKnob::setValue(float value) {
    value_ = std::max(minValue_, std::min(maxValue_, value));
    updateRotation();
    updateValueDisplay();
    // Written after value_ is stored, so that the notification this causes finds an equal value
    // and is dropped. An expired parameter is skipped and the knob goes on working alone.
    if (auto parameter = parameter_.lock())
        parameter->setValue(value_);
}

float SSKnob::normalizedValue() const {
    // Avoids dividing by zero. Elsewhere the result can leave 0 to 1, since a value taken from the
    // parameter is not clamped: 12 in a range of 0 to 10 gives 1.2.
    if (maxValue_ == minValue_)
        return 0.0f;
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void SSKnob::setNormalizedValue(float m) {
    setValue(minValue_ + (maxValue_ - minValue_) * m);
}

void SSKnob::setKnobSize(CGFloat size) {
    if (size == knobSize_)
        return;
    knobSize_ = size;
    rebuildLayers();
}

void SSKnob::setShowValue(bool show) {
    if (show == showValue_)
        return;
    showValue_ = show;
    rebuildLayers();
}

void SSKnob::setValueFormat(std::string format) {
    if (format == valueFormat_.format())
        return;
    valueFormat_ = SSValueFormat(std::move(format));
    updateValueDisplay();
}

void SSKnob::setParameter(std::shared_ptr<AUParameter> parameter) {
    // If the stored tree is gone, this passes nil and ends up only dropping the old observer.
    bindToParameter(std::move(parameter), parameterTree_.lock());
}

void SSKnob::bindToParameter(std::shared_ptr<AUParameter> parameter,
                             std::shared_ptr<AUParameterTree> tree) {
    removeObserver();
    // Both are stored before the check, so a tree given without a parameter is the one a later
    // setParameter binds in.
    parameter_ = parameter;
    parameterTree_ = tree;
    if (!parameter || !tree)
        return;

    // Assigned directly, because setValue would write back to the parameter while binding.
    // defaultValue_ keeps its old setting: with 0.5 and a new range of 20 to 20000, a double click
    // goes to 20.
    minValue_ = parameter->minValue();
    maxValue_ = parameter->maxValue();
    value_ = parameter->value();

    // The tree may call this on any thread: it only reads its captures and hands over.
    const AUParameterAddress address = parameter->address();
    std::weak_ptr<SSKnob> weakKnob = weakSelf<SSKnob>();
    observerToken_ = tree->tokenByAddingParameterObserver(
        [address, weakKnob](AUParameterAddress changed, AUValue reported) {
            // The observer hears about every parameter in the tree, not just the bound one.
            if (changed != address)
                return;
            dispatch_async(dispatch_get_main_queue(), [weakKnob, reported] {
                auto knob = weakKnob.lock();
                // An equal value is the knob's own change coming back.
                if (!knob || knob->value_ == reported)
                    return;
                // Going through setValue here would write the value back and set off another
                // notification.
                knob->value_ = reported;
                knob->updateRotation();
                knob->updateValueDisplay();
            });
        });
    observedTree_ = tree;
    updateRotation();
    updateValueDisplay();
}

void SSKnob::removeObserver() {
    if (!observerToken_)
        return;
    // The token is only useful while its tree lives. Clearing it afterwards makes a second call do
    // nothing, so both rebinding and the destructor can call this freely.
    if (auto tree = observedTree_.lock())
        tree->removeParameterObserver(observerToken_);
    observerToken_ = nullptr;
    observedTree_.reset();
}

bool SSKnob::acceptsFirstResponder() const {
    return true;
}

NSPoint SSKnob::locationOf(const NSEvent& event) const {
    return convertPoint(event.locationInWindow(), nullptr);
}

void SSKnob::mouseDown(const NSEvent& event) {
    lastMouseLocation_ = locationOf(event);
    if (event.clickCount() == 2)
        setValue(defaultValue_);
}

void SSKnob::mouseDragged(const NSEvent& event) {
    const NSPoint location = locationOf(event);
    const double step = shiftHeld(event) ? kFineDragStep : kDragStep;
    // Each event adds only the movement since the last one, so pressing Shift in mid-drag changes
    // the speed without a jump. Because the location also advances at the ends of the range,
    // reversing there takes effect at once.
    moveNormalizedValueBy(step * (location.y - lastMouseLocation_.y));
    lastMouseLocation_ = location;
}

void SSKnob::scrollWheel(const NSEvent& event) {
    const double step = shiftHeld(event) ? kFineScrollStep : kScrollStep;
    moveNormalizedValueBy(event.deltaY() * step);
}

void SSKnob::moveNormalizedValueBy(double delta) {
    const auto moved = static_cast<float>(normalizedValue() + delta);
    // Clamping the position keeps a long drag from overshooting. With a range of 0 to 10 and a
    // value of 5, dragging up 20 points moves 0.5 to 0.6, which sets 6.
    setNormalizedValue(std::clamp(moved, 0.0f, 1.0f));
}

void SSKnob::setupLayers() {
    const NSRect area = bounds();
    const CGFloat width = area.size.width;
    const CGFloat height = area.size.height;
    const CGFloat size = knobSize_;
    const CGPoint centre = CGPointMake(width / 2, height - size / 2 - kBodyTopMargin);
    const auto root = layer();

    // Added before the body so that it lies behind it, and to the root so that it does not turn.
    // For a size of 60 it is 72 points wide and fades out 36 points from the centre.
    haloLayer_ = CAGradientLayer::layer();
    haloLayer_->setType(kCAGradientLayerRadial);
    haloLayer_->setBounds(CGRectMake(0, 0, size + 2 * kHaloWidth, size + 2 * kHaloWidth));
    haloLayer_->setPosition(centre);
    haloLayer_->setColors({CGColorCreateGenericGray(0, 0.3), CGColorCreateGenericGray(0, 0.15),
                           CGColorCreateGenericGray(0, 0)});
    haloLayer_->setLocations({0, 0.3, 1.0});
    haloLayer_->setStartPoint(CGPointMake(0.5, 0.5));
    haloLayer_->setEndPoint(CGPointMake(1, 1));
    root->addSublayer(haloLayer_);

    knobLayer_ = CALayer::layer();
    knobLayer_->setBounds(CGRectMake(0, 0, size, size));
    knobLayer_->setPosition(centre);
    knobLayer_->setCornerRadius(size / 2);
    knobLayer_->setBackgroundColor(CGColorCreateGenericGray(0, 0.4));
    knobLayer_->setShadowColor(CGColorCreateGenericRGB(0, 0, 0, 0.5));
    knobLayer_->setShadowOffset(CGSizeMake(0, -2));
    knobLayer_->setShadowRadius(4);
    knobLayer_->setShadowOpacity(0.6f);

    auto sheen = CAGradientLayer::layer();
    sheen->setFrame(knobLayer_->bounds());
    // Rounded separately, since the body does not clip its sublayers; clipping there would cut off
    // its shadow too.
    sheen->setCornerRadius(size / 2);
    sheen->setColors({CGColorCreateGenericGray(1, 0.25), CGColorCreateGenericGray(0, 0.2)});
    sheen->setStartPoint(CGPointMake(0.5, 0));
    sheen->setEndPoint(CGPointMake(0.5, 1));
    knobLayer_->addSublayer(sheen);

    // Unrotated: upright, from 1.5 points below the centre to 2.5 points short of the rim.
    indicatorLayer_ = CALayer::layer();
    indicatorLayer_->setBounds(CGRectMake(0, 0, kIndicatorWidth, size / 2 - 1));
    indicatorLayer_->setPosition(CGPointMake(size / 2, 0.75 * size - 2));
    indicatorLayer_->setBackgroundColor(CGColorCreateGenericGray(0.75, 0.8));
    indicatorLayer_->setCornerRadius(kIndicatorWidth / 2);
    indicatorLayer_->setShadowColor(CGColorCreateGenericGray(0, 1));
    indicatorLayer_->setShadowOffset(CGSizeMake(0, 1));
    indicatorLayer_->setShadowRadius(4);
    indicatorLayer_->setShadowOpacity(0.3f);
    // As a child of the body, the pointer turns with it and needs no transform of its own.
    knobLayer_->addSublayer(indicatorLayer_);
    root->addSublayer(knobLayer_);

    labelLayer_ =
        makeTextLayer(CGRectMake(0, 5, width, 14), NSFont::systemFontOfSize(10, NSFontWeightMedium),
                      10, CGColorCreateGenericRGB(0.9, 0.88, 0.92, 1.0));
    labelLayer_->setString(label_);
    root->addSublayer(labelLayer_);

    if (showValue_) {
        // Its top edge 6 points below the bottom of the body.
        valueLayer_ = makeTextLayer(CGRectMake(0, height - size - 38, width, 12),
                                    NSFont::monospacedDigitSystemFontOfSize(9, NSFontWeightRegular),
                                    9, CGColorCreateGenericRGB(0.75, 0.65, 0.85, 1.0));
        root->addSublayer(valueLayer_);
    }

    updateRotation();
    updateValueDisplay();
}

void SSKnob::rebuildLayers() {
    // The sheen and the pointer leave with the body that contains them. valueLayer_ may be null
    // here, when the readout was off.
    for (const auto& added : {std::static_pointer_cast<CALayer>(haloLayer_), knobLayer_,
                              std::static_pointer_cast<CALayer>(labelLayer_),
                              std::static_pointer_cast<CALayer>(valueLayer_)})
        if (added)
            added->removeFromSuperlayer();
    // setupLayers assigns this only when the readout is on, and updateValueDisplay takes null to
    // mean there is none; a stale layer would keep being updated off screen.
    valueLayer_.reset();
    setupLayers();
}

void SSKnob::updateRotation() {
    const double n = normalizedValue();
    // Positive angles turn anticlockwise: position 0 gives 120 degrees, 0.25 gives 60, 0.5 stands
    // upright and 1 gives -120.
    const double angle = 2 * std::numbers::pi / 3 - 4 * std::numbers::pi / 3 * n;
    // Without actions, so the pointer follows drags and parameter changes at once.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    knobLayer_->setTransform(CATransform3DMakeRotation(angle, 0, 0, 1));
    CATransaction::commit();
}

void SSKnob::updateValueDisplay() {
    if (!valueLayer_)
        return;
    // Recomputed from the position, so an empty range shows minValue_ whatever value_ holds.
    const float shown = minValue_ + (maxValue_ - minValue_) * normalizedValue();
    valueLayer_->setString(valueFormat_.stringForValue(shown));
}
