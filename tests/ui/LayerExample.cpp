// Draws a small pedal-like badge from layers and writes it as a PNG at 2x:
//   ui_layer_example [output.png]

#include <AppKit/AppKit.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

CGColorRef rgba(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) {
    return CGColorCreateGenericRGB(r, g, b, a);
}

// Makes a 40 x 40 tile of horizontal lines. Drawing goes into the image between `lockFocus` and
// `unlockFocus`, so the two calls must stay paired around the loop.
std::shared_ptr<NSImage> hairlineTexture() {
    auto image = NSObject::alloc<NSImage>()->initWithSize(NSMakeSize(40, 40));
    image->lockFocus();
    for (int i = 0; i < 40; ++i) {
        // The grey cycles every seven lines from 0.4 to 0.43, which gives a faint, uneven grain.
        NSColor::colorWithWhite(0.4 + 0.005 * (i % 7), 0.25)->set();
        auto line = NSBezierPath::bezierPath();
        // The half-point offset centres the line in its row: at width 0.5, row 0 is covered from
        // 0.25 to 0.75.
        line->moveToPoint(NSMakePoint(0, i + 0.5));
        line->lineToPoint(NSMakePoint(40, i + 0.5));
        line->setLineWidth(0.5);
        line->stroke();
    }
    image->unlockFocus();
    return image;
}

} // namespace

// Builds the layer tree from back to front, as sublayers added later are drawn over earlier ones,
// then renders it to the file. Returns 1 if the file cannot be written.
int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "layer-example.png";
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 160, 200));
    view->setWantsLayer(true);

    auto body = CAGradientLayer::layer();
    body->setFrame(CGRectMake(10, 10, 140, 180));
    body->setColors({rgba(0.50, 0.38, 0.55), rgba(0.30, 0.22, 0.35)});
    // Unit coordinates with y pointing up: the first, lighter colour is at the top edge and the
    // darker one at the bottom.
    body->setStartPoint(CGPointMake(0.5, 1));
    body->setEndPoint(CGPointMake(0.5, 0));
    body->setCornerRadius(12);
    body->setBorderWidth(2);
    body->setBorderColor(rgba(0.2, 0.2, 0.2));
    body->setShadowOpacity(0.5);
    body->setShadowOffset(CGSizeMake(0, -4));
    body->setShadowRadius(8);
    view->layer()->addSublayer(body);

    auto texture = CALayer::layer();
    // Frame and corner radius match the body's, so the grain ends exactly at its rounded edge. The
    // 40-point tile repeats to fill 140 x 180.
    texture->setFrame(body->frame());
    texture->setBackgroundColor(NSColor::colorWithPatternImage(hairlineTexture())->CGColor());
    texture->setOpacity(0.4f);
    texture->setCornerRadius(12);
    view->layer()->addSublayer(texture);

    auto halo = CAGradientLayer::layer();
    halo->setType(kCAGradientLayerRadial);
    // Shares its centre with the knob and is 84 wide against 72, so 6 points of it show all round.
    halo->setBounds(CGRectMake(0, 0, 84, 84));
    halo->setPosition(CGPointMake(80, 110));
    halo->setColors({rgba(0, 0, 0, 0.3), rgba(0, 0, 0, 0.15), rgba(0, 0, 0, 0)});
    // One location per colour, in the same order; the two lists must keep equal lengths.
    halo->setLocations({0, 0.3, 1});
    halo->setStartPoint(CGPointMake(0.5, 0.5));
    halo->setEndPoint(CGPointMake(1, 1));
    view->layer()->addSublayer(halo);

    auto knob = CALayer::layer();
    knob->setBounds(CGRectMake(0, 0, 72, 72));
    knob->setPosition(CGPointMake(80, 110));
    // Half of the 72-point side, which turns the square into a circle.
    knob->setCornerRadius(36);
    knob->setBackgroundColor(rgba(0, 0, 0, 0.4));
    knob->setShadowColor(rgba(0, 0, 0, 0.5));
    knob->setShadowOffset(CGSizeMake(0, -2));
    knob->setShadowRadius(4);
    knob->setShadowOpacity(0.6f);
    auto pointer = CALayer::layer();
    pointer->setBounds(CGRectMake(0, 0, 8, 35));
    // In the knob's own coordinates: centred at x = 36 and reaching from y = 34.5 to 69.5, from
    // about the middle to just inside the rim.
    pointer->setPosition(CGPointMake(36, 52));
    pointer->setCornerRadius(4);
    pointer->setBackgroundColor(rgba(0.75, 0.75, 0.75, 0.8));
    knob->addSublayer(pointer);
    // Turns the knob about its centre by 45 degrees clockwise. The pointer is a sublayer and turns
    // with it.
    knob->setTransform(CATransform3DMakeRotation(-std::numbers::pi / 4, 0, 0, 1));
    view->layer()->addSublayer(knob);

    auto title = CATextLayer::layer();
    title->setFrame(CGRectMake(10, 160, 140, 24));
    title->setString("LAYERS");
    title->setFont(NSFont::systemFontOfSize(18, NSFontWeightBold));
    title->setFontSize(18);
    title->setForegroundColor(rgba(0.90, 0.88, 0.92));
    title->setAlignmentMode(kCAAlignmentCenter);
    // Text is rasterised at the layer's own scale, so it has to match the output scale below or it
    // would look blurred.
    title->setContentsScale(NSScreen::mainScreen()->backingScaleFactor());
    title->setShadowOpacity(0.5f);
    title->setShadowOffset(CGSizeMake(0, -1));
    title->setShadowRadius(2);
    view->layer()->addSublayer(title);

    auto value = CATextLayer::layer();
    value->setFrame(CGRectMake(10, 40, 140, 14));
    value->setString("0.50");
    value->setFont(NSFont::monospacedDigitSystemFontOfSize(11, NSFontWeightRegular));
    value->setFontSize(11);
    value->setForegroundColor(rgba(0.75, 0.65, 0.85));
    value->setAlignmentMode(kCAAlignmentCenter);
    value->setContentsScale(NSScreen::mainScreen()->backingScaleFactor());
    view->layer()->addSublayer(value);

    // The view measures 160 x 200 points, so a scale of 2 gives 320 x 400 pixels.
    if (!LayerRenderer::writeViewPNG(*view, path, NSScreen::mainScreen()->backingScaleFactor())) {
        std::fprintf(stderr, "ui_layer_example: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
