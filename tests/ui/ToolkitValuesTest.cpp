/*
 * Checks plain values and object relations of the toolkit without rendering anything: transforms,
 * colours, fonts, layer geometry, and the links between views, layers and their parents. Most
 * tests build their own objects and compare results exactly, with a tolerance only where sines and
 * cosines are rounded. The main screen is the exception, as it is shared, so the test that changes
 * its scale has to put the default back.
 */
#include <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(Transform, RotationAboutZTurnsCounterClockwise) {
    const auto r = CATransform3DMakeRotation(std::numbers::pi / 6, 0, 0, 1);
    // Row vectors: (1, 0) maps to (m11, m12) = (cos, sin). 1e-15: one rounding of cos/sin.
    EXPECT_NEAR(r.m11, std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(r.m12, 0.5, 1e-15);
    EXPECT_NEAR(r.m21, -0.5, 1e-15);
    EXPECT_EQ(r.m33, 1);
    // Two turns of 30 degrees make 60, whose sine is sqrt(3) / 2.
    const auto twice = CATransform3DConcat(r, r);
    EXPECT_NEAR(twice.m12, std::sqrt(3.0) / 2, 1e-15);
    // An axis of length zero has no direction to turn about, so the result is the identity
    // whatever the angle.
    EXPECT_TRUE(CATransform3DIsIdentity(CATransform3DMakeRotation(1, 0, 0, 0)));
}

TEST(Colours, ComponentsAndPatterns) {
    auto grey = NSColor::colorWithWhite(0.6, 0.6);
    EXPECT_EQ(grey->redComponent(), 0.6);
    EXPECT_EQ(grey->blueComponent(), 0.6);
    EXPECT_EQ(grey->alphaComponent(), 0.6);
    EXPECT_EQ(CGColorGetAlpha(NSColor::clearColor()->CGColor()), 0);
    EXPECT_TRUE(CGColorEqualToColor(NSColor::colorWithRed(0.65, 0.35, 0.75, 1)->CGColor(),
                                    CGColorCreateGenericRGB(0.65, 0.35, 0.75, 1)));
    auto image = NSObject::alloc<NSImage>()->initWithSize(NSMakeSize(2, 2));
    auto pattern = NSColor::colorWithPatternImage(image);
    EXPECT_EQ(pattern->patternImage(), image);
    // Without an image there is no pattern colour at all, so callers get null and not an empty
    // colour.
    EXPECT_EQ(NSColor::colorWithPatternImage(nullptr), nullptr);
}

TEST(Fonts, SystemFontWeightsAndDigits) {
    struct Case {
        NSFontWeight weight;
        const char* description;
    };
    // The description is family, weight, then size, and the regular weight adds no word.
    for (const Case& c : {Case{NSFontWeightRegular, "DejaVu Sans 9"},
                          Case{NSFontWeightMedium, "DejaVu Sans Medium 9"},
                          Case{NSFontWeightBold, "DejaVu Sans Bold 9"}})
        EXPECT_EQ(NSFont::systemFontOfSize(9, c.weight)->fontDescription(), c.description);
    EXPECT_TRUE(
        NSFont::monospacedDigitSystemFontOfSize(9, NSFontWeightRegular)->monospacedDigits());
    EXPECT_FALSE(NSFont::systemFontOfSize(9)->monospacedDigits());
}

TEST(Screen, BackingScaleIsASettingThatDefaultsToTwo) {
    auto screen = NSScreen::mainScreen();
    // Relies on no earlier test having left another scale behind.
    EXPECT_EQ(screen->backingScaleFactor(), 2);
    screen->setBackingScaleFactor(1);
    EXPECT_EQ(NSScreen::mainScreen()->backingScaleFactor(), 1);
    // Zero and NaN are ignored and the previous scale of 1 stays. NaN needs care when the setter
    // changes, because every ordered comparison with it is false.
    screen->setBackingScaleFactor(0);
    screen->setBackingScaleFactor(NAN);
    EXPECT_EQ(screen->backingScaleFactor(), 1);
    // Restores the default for whatever uses the shared screen next.
    screen->setBackingScaleFactor(2);
}

TEST(LayerGeometry, FrameIsBoundsAroundThePosition) {
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(10, 20, 30, 40));
    EXPECT_EQ(layer->bounds(), CGRectMake(0, 0, 30, 40));
    // The position is the frame's centre: 10 + 30 / 2 = 25 and 20 + 40 / 2 = 40.
    EXPECT_EQ(layer->position(), CGPointMake(25, 40));
    layer->setBounds(CGRectMake(0, 0, 72, 72));
    layer->setPosition(CGPointMake(35, 40));
    // The frame is derived again from the new bounds and position: 35 - 72 / 2 = -1 and 40 - 72 /
    // 2 = 4.
    EXPECT_EQ(layer->frame(), CGRectMake(-1, 4, 72, 72));
}

TEST(LayerTree, SublayersKeepZOrderAndMoveBetweenParents) {
    auto first = CALayer::layer();
    auto second = CALayer::layer();
    auto child = CALayer::layer();
    auto other = CALayer::layer();
    first->addSublayer(child);
    first->addSublayer(other);
    EXPECT_EQ(first->sublayers(), (std::vector<std::shared_ptr<CALayer>>{child, other}));
    // Adding a layer to a new parent takes it out of the old one, so it is never listed under
    // both.
    second->addSublayer(child);
    EXPECT_EQ(first->sublayers(), (std::vector<std::shared_ptr<CALayer>>{other}));
    EXPECT_EQ(child->superlayer(), second);
    std::weak_ptr<CALayer> watched = child;
    // From here the parent's list holds the only strong reference, so removal must destroy the
    // layer. A leftover owner, such as a strong link in the tree, would keep `watched` alive.
    child.reset();
    second->sublayers().front()->removeFromSuperlayer();
    EXPECT_TRUE(second->sublayers().empty());
    EXPECT_TRUE(watched.expired());
}

TEST(ViewLayer, RootLayerCoversTheBoundsAndFollowsTheFrame) {
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(5, 5, 70, 90));
    // A view has no layer until it asks for one.
    EXPECT_EQ(view->layer(), nullptr);
    EXPECT_FALSE(view->isFlipped());
    view->setWantsLayer(true);
    ASSERT_TRUE(view->layer());
    EXPECT_EQ(view->layer()->hostingView(), view);
    // The root layer lies in the view's own coordinates, so its origin is (0, 0) and not the
    // frame's (5, 5).
    EXPECT_EQ(view->layer()->frame(), NSMakeRect(0, 0, 70, 90));
    view->setFrame(NSMakeRect(0, 0, 100, 120));
    EXPECT_EQ(view->bounds(), NSMakeRect(0, 0, 100, 120));
    EXPECT_EQ(view->layer()->frame(), NSMakeRect(0, 0, 100, 120));
}

TEST(Objects, AllocInitAndDescription) {
    auto object = NSObject::alloc<NSObject>()->init();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the address after it varies.
    EXPECT_EQ(object->description().rfind("<NSObject: 0x", 0), 0u);
    // An unknown name gives null, not a default curve.
    EXPECT_EQ(CAMediaTimingFunction::functionWithName("bouncy"), nullptr);
    EXPECT_EQ(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut)->name(),
              kCAMediaTimingFunctionEaseInEaseOut);
}

} // namespace
