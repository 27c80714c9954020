/*
 * Draws a toggle button as a bar layer holding an LED and a caption, and flips its state when the
 * mouse is released inside the bounds. A press recolours only the bar, while updateAppearance
 * derives the bar and LED colours from isOn_. The toggle handler is called from mouseUp alone, so
 * setIsOn changes the state without notifying it. The layers must exist before any of these
 * methods run, which is why initWithFrame builds them.
 */
#include "widgets/SSButton.h"

#include <AppKit/NSFont.h>
#include <AppKit/NSScreen.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CATextLayer.h>
#include <QuartzCore/CATransaction.h>

namespace {

constexpr CGFloat kBarHeight = 28;
constexpr CFTimeInterval kAppearanceDuration = 0.15;

CGColorRef colorOf(const std::shared_ptr<NSColor>& color) {
    return color ? color->CGColor() : nullptr;
}

} // namespace

SSButton::~SSButton() = default;

std::shared_ptr<SSButton> SSButton::initWithFrame(NSRect frame, std::string title) {
    if (!NSView::initWithFrame(frame))
        return nullptr;
    title_ = std::move(title);
    onColor_ = NSColor::colorWithRed(0.65, 0.35, 0.75, 1.0);
    offColor_ = NSColor::colorWithWhite(0.3, 0.6);
    // The title and colours are stored by now because setupLayers reads them, and the view needs
    // its layer before sublayers can be added.
    setWantsLayer(true);
    layer()->setBackgroundColor(NSColor::clearColor()->CGColor());
    setupLayers();
    return self<SSButton>();
}

void SSButton::setIsOn(bool on) {
    isOn_ = on;
    updateAppearance();
}

void SSButton::mouseDown(const NSEvent&) {
    // The pressed look takes the default implicit animation: no transaction here.
    buttonLayer_->setBackgroundColor(CGColorCreateGenericGray(0.15, 1.0));
}

void SSButton::mouseUp(const NSEvent& event) {
    const NSPoint location = convertPoint(event.locationInWindow(), nullptr);
    if (NSPointInRect(location, bounds())) {
        const bool on = !isOn_;
        // The state changes before the handler runs, so a handler that reads the button sees the
        // new value.
        setIsOn(on);
        // A copy: the handler may replace itself through setOnToggle while it runs.
        if (ToggleHandler handler = onToggle_)
            handler(on);
    }
    // A release outside the bounds toggles nothing, and without this call the pressed colour would
    // stay.
    updateAppearance();
}

void SSButton::setupLayers() {
    const NSRect area = bounds();
    const CGFloat width = area.size.width;

    buttonLayer_ = CALayer::layer();
    // Centres the bar vertically: a view 30 high puts it at y 1 to 29.
    buttonLayer_->setFrame(CGRectMake(0, area.size.height / 2 - kBarHeight / 2, width, kBarHeight));
    buttonLayer_->setCornerRadius(4);
    buttonLayer_->setBackgroundColor(CGColorCreateGenericGray(0.3, 0.4));
    buttonLayer_->setBorderWidth(1);
    buttonLayer_->setBorderColor(CGColorCreateGenericGray(0.45, 0.4));
    buttonLayer_->setShadowColor(CGColorCreateGenericRGB(0, 0, 0, 0.5));
    buttonLayer_->setShadowOffset(CGSizeMake(0, -1));
    buttonLayer_->setShadowRadius(2);
    buttonLayer_->setShadowOpacity(0.4f);
    layer()->addSublayer(buttonLayer_);

    ledLayer_ = CALayer::layer();
    ledLayer_->setFrame(CGRectMake(8, 10, 8, 8));
    ledLayer_->setCornerRadius(4);
    ledLayer_->setBackgroundColor(colorOf(offColor_));
    buttonLayer_->addSublayer(ledLayer_);

    titleLayer_ = CATextLayer::layer();
    // In the bar's coordinates, the caption starts past the LED and ends 8 points before the right
    // edge; a width of 90 leaves it 62.
    titleLayer_->setFrame(CGRectMake(20, 8, width - 28, 12));
    titleLayer_->setString(title_);
    titleLayer_->setFont(NSFont::systemFontOfSize(10, NSFontWeightMedium));
    titleLayer_->setFontSize(10);
    titleLayer_->setForegroundColor(CGColorCreateGenericRGB(0.9, 0.88, 0.92, 1.0));
    titleLayer_->setAlignmentMode(kCAAlignmentCenter);
    titleLayer_->setContentsScale(NSScreen::mainScreen()->backingScaleFactor());
    buttonLayer_->addSublayer(titleLayer_);

    updateAppearance();
}

void SSButton::updateAppearance() {
    // The transaction gives all the changes below one duration, so LED and bar fade together.
    CATransaction::begin();
    CATransaction::setAnimationDuration(kAppearanceDuration);
    if (isOn_) {
        ledLayer_->setBackgroundColor(colorOf(onColor_));
        ledLayer_->setShadowColor(colorOf(onColor_));
        ledLayer_->setShadowRadius(4);
        ledLayer_->setShadowOpacity(0.8f);
        ledLayer_->setShadowOffset(CGSizeMake(0, 0));
        buttonLayer_->setBackgroundColor(CGColorCreateGenericGray(0.35, 0.6));
    } else {
        ledLayer_->setBackgroundColor(colorOf(offColor_));
        // Zero opacity is enough to hide the glow, so its colour, radius and offset can keep their
        // values from the on state.
        ledLayer_->setShadowOpacity(0);
        buttonLayer_->setBackgroundColor(CGColorCreateGenericGray(0.3, 0.4));
    }
    CATransaction::commit();
}
