/*
 * Builds a layered pedal panel once, in initWithFrame, and afterwards switches what shows and
 * connects the controls to parameters. The setup steps stack from back to front: gradient,
 * texture, pedal picture, text, then the control views. Three lists run in step by index,
 * kPanelKnobs, kKnobPlaces and panelKnobs(), and the loops for layout, mode switch and binding
 * rely on that order. The button's callback leads to toggleAdvanced, which switches the panel and
 * writes the parameter; the footswitch's callback leads to showBypassed, which shows or hides the
 * LED layer. The tree setters use the controls, so they come after a successful initWithFrame.
 */
#include "editor/QuavelleView.h"

#include "params/ParamInfo.h"
#include "resources/PedalLayout.h"

#include <AppKit/NSAnimationContext.h>
#include <AppKit/NSBezierPath.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSScreen.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSString.h>
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <QuartzCore/CATransaction.h>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <typeinfo>
#include <utility>

namespace {

constexpr CGFloat kCornerRadius = 12;
// The tile is as many points high as it has lines, because brushedMetalTexture uses the line index
// as the y coordinate. With fewer lines than points, a blank band would repeat up the panel.
constexpr CGFloat kTextureSize = 200;
constexpr int kTextureLines = 200;
constexpr long kTextureSeed = 42;

constexpr CGFloat kSmallKnobWidth = 70, kSmallKnobHeight = 90, kSmallKnobSize = 60;
constexpr CGFloat kLargeKnobWidth = 100, kLargeKnobHeight = 120, kLargeKnobSize = 67;

constexpr NSTimeInterval kModeSwitchDuration = 0.3;

// Where each knob of kPanelKnobs sits, in the same order: its centre is
// (xOfWidth W + xOffset, yOfHeight H + yOffset) for a view of W x H. The large knobs sit on the
// artwork's three knob positions, hence their fixed heights and the offsets from the quarter
// points. The small knobs show their value in the table's format; the large ones show none.
struct KnobPlace {
    // In a 400 x 640 view the first entry gives (0.25 * 400 + 12, 519) = (112, 519), and the
    // fourth gives (100, 640 - 100) = (100, 540). A yOfHeight of 0 measures up from the bottom
    // edge; 1 with a negative offset measures down from the top.
    CGFloat xOfWidth = 0, xOffset = 0, yOfHeight = 0, yOffset = 0;
};

// clang-format off
constexpr KnobPlace kKnobPlaces[] = {
    {0.25, 12, 0, 519},  {0.5, 2, 0, 462},  {0.75, -4, 0, 519},
    {0.25, 0, 1, -100},  {0.5, 0, 1, -100}, {0.75, 0, 1, -100},
    {0.25, 0, 1, -220},  {0.5, 0, 1, -220}, {0.75, 0, 1, -220},
};
// clang-format on
static_assert(std::size(kKnobPlaces) == std::size(Quavelle::kPanelKnobs));

// Centre (100, 540) with size 70 x 90 gives origin (65, 495).
NSRect centredFrame(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return NSMakeRect(x - width / 2, y - height / 2, width, height);
}

// A small knob's caption: its parameter's name in capitals.
std::string captionOf(const Quavelle::PanelKnob& knob) {
    std::string caption = Quavelle::kParamInfos[knob.param].name;
    // toupper takes an int that must be an unsigned char value or EOF, so a byte above 127 is
    // converted first rather than passed as a negative number.
    for (char& c : caption)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return caption;
}

std::shared_ptr<NSColor> purpleAccent() {
    return NSColor::colorWithRed(0.65, 0.35, 0.75, 1.0);
}

// A picture of the pedal artwork: among the bundle's resources (a file, or bytes that a bundle
// of one binary carries), or else, for a bundle installed
// without its artwork, in assets/ beside the bundle. nil when neither loads.
std::shared_ptr<NSImage> artworkImage(const std::string& name) {
    const auto bundle = NSBundle::bundleForClass(typeid(QuavelleView));
    if (!bundle)
        return nullptr;
    std::shared_ptr<NSImage> image = bundle->imageForResource(name);
    if (!image) {
        // A bundle at /plugins/Panel.bundle and the name pedal give /plugins/assets/pedal.png.
        const std::string besideBundle = NSString::stringByAppendingPathComponent(
            NSString::stringByDeletingLastPathComponent(bundle->bundlePath()),
            "assets/" + name + ".png");
        image = NSObject::alloc<NSImage>()->initWithContentsOfFile(besideBundle);
    }
    return image;
}

// The shadow under the title and the version label.
void setTextShadow(CALayer& layer) {
    layer.setShadowColor(CGColorCreateGenericRGB(0, 0, 0, 1.0));
    layer.setShadowOffset(CGSizeMake(0, -1));
    layer.setShadowRadius(2);
    layer.setShadowOpacity(0.5f);
}

} // namespace

// The order matters: setupFootswitch reads the frame that setupPedalImage gave its layer, and
// layers added later draw over earlier ones. The hidden flags set during setup match basic mode,
// the state recorded first, so toggleAdvanced need not run to reach a consistent start.
std::shared_ptr<QuavelleView> QuavelleView::initWithFrame(NSRect frame) {
    if (!NSView::initWithFrame(frame))
        return nullptr;
    setShowAdvanced(false);
    setWantsLayer(true);
    setupBackground();
    setupPedalImage();
    setupTitle();
    setupVersion();
    setupControls();
    setupFootswitch();
    return self<QuavelleView>();
}

// The layout arithmetic depends on this: offsets from the height count down from the top edge, and
// small y values, such as the button's 5, sit at the bottom.
bool QuavelleView::isFlipped() const {
    return false;
}

void QuavelleView::setupBackground() {
    auto gradient = CAGradientLayer::layer();
    setBackgroundLayer(gradient);
    gradient->setFrame(bounds());
    gradient->setColors({CGColorCreateGenericRGB(0.50, 0.38, 0.55, 1.0),
                         CGColorCreateGenericRGB(0.30, 0.22, 0.35, 1.0)});
    // Lighter purple at the top edge, darker at the bottom.
    gradient->setStartPoint(CGPointMake(0.5, 1.0));
    gradient->setEndPoint(CGPointMake(0.5, 0.0));
    gradient->setCornerRadius(kCornerRadius);
    gradient->setBorderWidth(2);
    gradient->setBorderColor(CGColorCreateGenericRGB(0.2, 0.2, 0.2, 1.0));
    gradient->setShadowColor(CGColorCreateGenericRGB(0, 0, 0, 1.0));
    gradient->setShadowOffset(CGSizeMake(0, -4));
    gradient->setShadowRadius(8);
    gradient->setShadowOpacity(0.5f);
    layer()->addSublayer(gradient);

    auto texture = CALayer::layer();
    texture->setFrame(bounds());
    // The pattern colour repeats the 200-point tile over the whole panel: in 400 x 640 points,
    // twice across and 3.2 times up. A corner radius rounds a layer's background colour without
    // masking, so the texture follows the gradient's corners.
    texture->setBackgroundColor(NSColor::colorWithPatternImage(brushedMetalTexture())->CGColor());
    texture->setOpacity(0.2f);
    texture->setCornerRadius(kCornerRadius);
    layer()->addSublayer(texture);
}

std::shared_ptr<NSImage> QuavelleView::brushedMetalTexture() {
    auto image = NSObject::alloc<NSImage>()->initWithSize(NSMakeSize(kTextureSize, kTextureSize));
    image->lockFocus();
    srand48(kTextureSeed);
    // Four draws per line, always in this order: alpha, grey level, y offset, width.
    for (int i = 0; i < kTextureLines; ++i) {
        const double alpha = 0.1 + 0.25 * drand48();
        const double grey = 0.4 + 0.2 * drand48();
        NSColor::colorWithRed(grey, grey, grey, alpha)->setStroke();
        auto line = NSBezierPath::bezierPath();
        const double y = (i - 0.25) + 0.5 * drand48();
        line->moveToPoint(NSMakePoint(0, y));
        line->lineToPoint(NSMakePoint(kTextureSize, y));
        line->setLineWidth(0.3 + 0.4 * drand48());
        line->stroke();
    }
    image->unlockFocus();
    return image;
}

void QuavelleView::setupPedalImage() {
    const auto image = artworkImage(Quavelle::PedalLayout::kPedalResource);
    auto pedal = CALayer::layer();
    setPedalImageLayer(pedal);
    const CGFloat width = NSWidth(bounds());
    const CGFloat height = NSHeight(bounds());
    if (image) {
        // Full width with the image's aspect ratio, centred vertically and raised by 20.
        const CGFloat imageHeight = width * image->size().height / image->size().width;
        pedal->setFrame(CGRectMake(0, (height - imageHeight) * 0.5 + 20, width, imageHeight));
        pedal->setContents(image);
        pedal->setContentsGravity(kCAGravityResizeAspect);
    } else {
        // Without a picture the layer still gets a frame and is still added, since setupFootswitch
        // derives its scale from that width and toggleAdvanced hides the layer.
        pedal->setFrame(bounds());
    }
    layer()->addSublayer(pedal);
}

void QuavelleView::setupTitle() {
    auto title = CATextLayer::layer();
    setTitleLayer(title);
    title->setString("QUAVELLE");
    title->setFont(NSFont::systemFontOfSize(18, NSFontWeightBold));
    // A text layer takes its size from here and not from the font, so the two numbers are kept
    // equal.
    title->setFontSize(18);
    title->setForegroundColor(CGColorCreateGenericRGB(0.90, 0.88, 0.92, 1.0));
    title->setAlignmentMode(kCAAlignmentCenter);
    // A text layer defaults to a contents scale of 1, which would blur the text on a screen with
    // more pixels per point. The scale is read once, so it must be right before the view is made.
    title->setContentsScale(NSScreen::mainScreen()->backingScaleFactor());
    title->setFrame(CGRectMake(0, NSHeight(bounds()) - 40, NSWidth(bounds()), 24));
    setTextShadow(*title);
    title->setHidden(true);
    layer()->addSublayer(title);
}

void QuavelleView::setupVersion() {
    const auto bundle = NSBundle::bundleForClass(typeid(QuavelleView));
    const std::string version =
        (bundle ? bundle->objectForInfoDictionaryKey("CFBundleShortVersionString") : std::nullopt)
            .value_or("1.0.0");

    auto label = CATextLayer::layer();
    setVersionLayer(label);
    label->setString(NSString::stringWithFormat("v%s", version.c_str()));
    label->setFont(NSFont::systemFontOfSize(10, NSFontWeightMedium));
    label->setFontSize(10);
    label->setForegroundColor(CGColorCreateGenericRGB(0.6, 0.6, 0.6, 0.6));
    label->setAlignmentMode(kCAAlignmentRight);
    label->setContentsScale(NSScreen::mainScreen()->backingScaleFactor());
    label->setFrame(CGRectMake(NSWidth(bounds()) - 100, NSHeight(bounds()) - 40, 80, 24));
    setTextShadow(*label);
    label->setHidden(true);
    layer()->addSublayer(label);
}

void QuavelleView::setupControls() {
    const CGFloat width = NSWidth(bounds());
    const CGFloat height = NSHeight(bounds());
    const auto lightGrey = NSColor::colorWithRed(0.9, 0.9, 0.9, 1.0);
    const auto knobs = panelKnobs();
    // The tables' lengths are checked at compile time, but their order is not: a swapped entry
    // would put a knob at another's place or on another's parameter.
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        const KnobPlace& place = kKnobPlaces[i];
        const CGFloat x = place.xOfWidth * width + place.xOffset;
        const CGFloat y = place.yOfHeight * height + place.yOffset;
        // A reference to the view's own field, so the assignments below store the knob where its
        // accessor and panelKnobs() find it.
        std::shared_ptr<SSKnob>& knob = knobs[i].get();
        if (Quavelle::kPanelKnobs[i].large) {
            knob = addLargeKnobWithLabel("", x, y, lightGrey);
            knob->setShowValue(false);
        } else {
            knob = addKnobWithLabel(captionOf(Quavelle::kPanelKnobs[i]), x, y, purpleAccent());
            knob->setValueFormat(Quavelle::kParamInfos[Quavelle::kPanelKnobs[i].param].valueFormat);
            knob->setHidden(true);
        }
    }

    setAdvancedButton(NSObject::alloc<SSButton>()->initWithFrame(
        NSMakeRect(0.5 * width - 45, 5, 90, 30), "ADVANCED"));
    advancedButton_->setOnColor(purpleAccent());
    // Weak: the button belongs to the view and must not keep it alive.
    const std::weak_ptr<QuavelleView> weakView = weakSelf<QuavelleView>();
    advancedButton_->setOnToggle([weakView](bool on) {
        if (const auto view = weakView.lock())
            view->toggleAdvanced(on);
    });
    addSubview(advancedButton_);
}

void QuavelleView::setupFootswitch() {
    namespace Layout = Quavelle::PedalLayout;
    // The artwork fills the pedal image layer's width; its points, y down, in that layer's.
    const CGRect artwork = pedalImageLayer_->frame();
    const CGFloat scale = artwork.size.width / Layout::kWidth;
    const auto inArtwork = [&](const Layout::Circle& spot) {
        // With a scale of 0.5 and artwork 500 points high, a spot 100 down from the top lands at
        // 500 - 50 = 450 from the bottom.
        return CGPointMake(spot.x * scale, artwork.size.height - spot.y * scale);
    };

    // Hidden while the effect runs, so the running panel is the artwork as it is.
    auto led = CALayer::layer();
    setBypassLedLayer(led);
    const CGPoint ledCentre = inArtwork(Layout::kLed);
    const CGFloat half = Layout::kLedPatchHalfSize * scale;
    led->setFrame(CGRectMake(ledCentre.x - half, ledCentre.y - half, 2 * half, 2 * half));
    if (const auto unlit = artworkImage(Layout::kLedOffResource)) {
        led->setContents(unlit);
        led->setContentsGravity(kCAGravityResizeAspect);
    }
    led->setHidden(true);
    pedalImageLayer_->addSublayer(led);

    const CGPoint centre = inArtwork(Layout::kFootswitch);
    const CGFloat radius = Layout::kFootswitch.radius * scale;
    // The LED is a sublayer of the pedal layer and uses its coordinates directly; the footswitch
    // is a subview of this view, so the layer's origin is added.
    setBypassSwitch(NSObject::alloc<SSFootswitch>()->initWithFrame(
        NSMakeRect(artwork.origin.x + centre.x - radius, artwork.origin.y + centre.y - radius,
                   2 * radius, 2 * radius)));
    // Weak: the switch belongs to the view and must not keep it alive.
    const std::weak_ptr<QuavelleView> weakView = weakSelf<QuavelleView>();
    bypassSwitch_->setOnStateChange([weakView](bool bypassed) {
        if (const auto view = weakView.lock())
            view->showBypassed(bypassed);
    });
    addSubview(bypassSwitch_);
}

void QuavelleView::showBypassed(bool bypassed) {
    CATransaction::begin();
    // An LED goes out and comes on at once.
    CATransaction::setDisableActions(true);
    bypassLedLayer_->setHidden(!bypassed);
    CATransaction::commit();
}

std::shared_ptr<SSKnob> QuavelleView::addKnobWithLabel(std::string label, CGFloat x, CGFloat y,
                                                       std::shared_ptr<NSColor> color) {
    return addKnob(std::move(label), centredFrame(x, y, kSmallKnobWidth, kSmallKnobHeight),
                   kSmallKnobSize, std::move(color));
}

std::shared_ptr<SSKnob> QuavelleView::addLargeKnobWithLabel(std::string label, CGFloat x, CGFloat y,
                                                            std::shared_ptr<NSColor> color) {
    return addKnob(std::move(label), centredFrame(x, y, kLargeKnobWidth, kLargeKnobHeight),
                   kLargeKnobSize, std::move(color));
}

std::shared_ptr<SSKnob> QuavelleView::addKnob(std::string label, NSRect frame, CGFloat knobSize,
                                              std::shared_ptr<NSColor> color) {
    auto knob = NSObject::alloc<SSKnob>()->initWithFrame(frame, std::move(label));
    knob->setAccentColor(std::move(color));
    knob->setKnobSize(knobSize);
    addSubview(knob);
    return knob;
}

void QuavelleView::toggleAdvanced(bool on) {
    setShowAdvanced(on);
    const auto view = self<QuavelleView>();
    NSAnimationContext::runAnimationGroup([view, on](NSAnimationContext& context) {
        context.setDuration(kModeSwitchDuration);
        context.setTimingFunction(
            CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
        view->pedalImageLayer_->setHidden(on);
        view->titleLayer_->setHidden(!on);
        view->versionLayer_->setHidden(!on);
        // The footswitch works where the pedal shows; it draws nothing that could fade.
        view->bypassSwitch_->setHidden(on);
        // The large knobs show in basic mode, the small ones in advanced mode.
        const auto knobs = view->panelKnobs();
        // The test large == on hides the large knobs when on is true and the small ones when it is
        // false. Going through animator() makes the change part of the group's animation.
        for (std::size_t i = 0; i < knobs.size(); ++i)
            knobs[i].get()->animator().setHidden(Quavelle::kPanelKnobs[i].large == on);
    });

    // This comes after the panel's own switch, which therefore works without a tree; the tree is
    // held weakly and may be gone.
    if (const auto tree = parameterTree())
        if (const auto advanced = tree->parameterWithAddress(Quavelle::kParamAdvanced))
            advanced->setValue(on ? 1.0f : 0.0f);
}

void QuavelleView::setParameterTree(std::shared_ptr<AUParameterTree> tree) {
    parameterTree_ = tree;
    if (!tree)
        return;
    // Hidden knobs are bound too, so a mode switch needs no rebinding.
    const auto knobs = panelKnobs();
    for (std::size_t i = 0; i < knobs.size(); ++i)
        knobs[i].get()->bindToParameter(tree->parameterWithAddress(Quavelle::kPanelKnobs[i].param),
                                        tree);
}

void QuavelleView::setBypassTree(std::shared_ptr<AUParameterTree> tree) {
    bypassTree_ = tree;
    // The LED needs no binding of its own: it changes through the footswitch's state callback,
    // which calls showBypassed.
    if (tree)
        bypassSwitch_->bindToParameter(tree->parameterWithAddress(Quavelle::kParamBypass), tree);
}

std::array<std::reference_wrapper<std::shared_ptr<SSKnob>>, QuavelleView::kKnobCount>
QuavelleView::panelKnobs() {
    // These are references to the fields, valid while the view lives. A knob added to kPanelKnobs
    // needs its field here at the same index; with an entry missing, the array does not compile.
    return {largeRateKnob_, largeDepthKnob_, largeRandomKnob_, rateKnob_,    depthKnob_,
            randomKnob_,    mixKnob_,        spreadKnob_,      feedbackKnob_};
}
