/*
 * Checks what a knob draws by building it without a window and reading its layers. One helper
 * turns positions in the layer tree into named layers, and another compares the pointer's
 * direction with an angle. The tests cover the looks, the geometry for two sizes, the rotation for
 * a value, and which setters rebuild the layers, which redraw the text at once and which only
 * store. A rebuild creates new layer objects, so the named layers have to be fetched again after
 * one.
 */
#include "LayerLookup.h"
#include "widgets/SSKnob.h"

#include <AppKit/NSFont.h>
#include <AppKit/NSScreen.h>
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CATextLayer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// The layers setupLayers adds to the root layer, bottom first.
struct KnobLayers {
    std::shared_ptr<CAGradientLayer> halo;
    std::shared_ptr<CALayer> body;
    // Sheen and indicator are sublayers of the body and turn with it, without a transform of their
    // own.
    std::shared_ptr<CAGradientLayer> sheen;
    std::shared_ptr<CALayer> indicator;
    std::shared_ptr<CATextLayer> label;
    std::shared_ptr<CATextLayer> value; // nullptr without value text
};

// A missing layer or one of another type comes back as nullptr, so a test can check for it. Body
// and indicator are looked up as plain CALayer, which any layer satisfies: for them only the
// presence is checked.
KnobLayers layersOf(const SSKnob& knob) {
    const CALayer& root = *knob.layer();
    KnobLayers layers;
    layers.halo = sublayerAs<CAGradientLayer>(root, 0);
    layers.body = sublayerAs<CALayer>(root, 1);
    // The two inner layers are read through the body, so a missing body leaves them null instead
    // of being dereferenced.
    if (layers.body) {
        layers.sheen = sublayerAs<CAGradientLayer>(*layers.body, 0);
        layers.indicator = sublayerAs<CALayer>(*layers.body, 1);
    }
    layers.label = sublayerAs<CATextLayer>(root, 2);
    layers.value = sublayerAs<CATextLayer>(root, 3);
    return layers;
}

std::shared_ptr<SSKnob> makeKnob(NSRect frame = NSMakeRect(0, 0, 70, 90),
                                 std::string label = "RATE") {
    return NSObject::alloc<SSKnob>()->initWithFrame(frame, std::move(label));
}

// Angles come from double arithmetic and the math library's sine and cosine: 1e-12 is far
// above their rounding and far below any visible difference.
constexpr double kDirectionTolerance = 1e-12;

void expectPointer(const SSKnob& knob, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    // Comparing the direction instead of the angle makes full turns irrelevant: -30 and 330
    // degrees are equal here.
    const CGPoint up = upAfter(layersOf(knob).body->transform());
    EXPECT_NEAR(up.x, std::cos(radians), kDirectionTolerance) << degrees << " degrees";
    EXPECT_NEAR(up.y, std::sin(radians), kDirectionTolerance) << degrees << " degrees";
}

TEST(KnobLayers, AreBuiltWithTheDefaults) {
    const auto knob = makeKnob();
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->value(), 0.5f);
    EXPECT_EQ(knob->minValue(), 0.0f);
    EXPECT_EQ(knob->maxValue(), 1.0f);
    EXPECT_EQ(knob->defaultValue(), 0.5f);
    EXPECT_EQ(knob->label(), "RATE");
    EXPECT_EQ(componentsOf(knob->accentColor()->CGColor()), (Components{0.65, 0.35, 0.75, 1.0}));
    EXPECT_EQ(knob->knobSize(), 60.0);
    EXPECT_TRUE(knob->showValue());
    EXPECT_EQ(knob->valueFormat(), "%.2f");
    EXPECT_FALSE(knob->parameter());
    EXPECT_FALSE(knob->parameterTree());
    EXPECT_TRUE(knob->acceptsFirstResponder());
    EXPECT_FALSE(knob->isFlipped());

    ASSERT_TRUE(knob->wantsLayer());
    EXPECT_EQ(CGColorGetAlpha(knob->layer()->backgroundColor()), 0.0);
    // Halo, body, caption and value text; the sheen and the indicator are counted in the body.
    ASSERT_EQ(knob->layer()->sublayers().size(), 4u);
    const KnobLayers layers = layersOf(*knob);
    ASSERT_TRUE(layers.halo && layers.body && layers.sheen && layers.indicator && layers.label &&
                layers.value);
    EXPECT_EQ(layers.body->sublayers().size(), 2u);
    EXPECT_EQ(layers.value->string(), "0.50");
    EXPECT_EQ(layers.label->string(), "RATE");
    expectPointer(*knob, 90); // straight up at mid-range
}

TEST(KnobLayers, HaveTheirLooks) {
    const auto knob = makeKnob();
    const KnobLayers l = layersOf(*knob);

    EXPECT_EQ(l.halo->type(), kCAGradientLayerRadial);
    ASSERT_EQ(l.halo->colors().size(), 3u);
    EXPECT_EQ(componentsOf(l.halo->colors()[0]), (Components{0, 0, 0, 0.3}));
    EXPECT_EQ(componentsOf(l.halo->colors()[1]), (Components{0, 0, 0, 0.15}));
    EXPECT_EQ(componentsOf(l.halo->colors()[2]), (Components{0, 0, 0, 0}));
    EXPECT_EQ(l.halo->locations(), (std::vector<CGFloat>{0, 0.3, 1.0}));
    EXPECT_EQ(l.halo->startPoint(), CGPointMake(0.5, 0.5));
    EXPECT_EQ(l.halo->endPoint(), CGPointMake(1, 1));

    EXPECT_EQ(l.body->cornerRadius(), 30);
    EXPECT_EQ(componentsOf(l.body->backgroundColor()), (Components{0, 0, 0, 0.4}));
    EXPECT_EQ(componentsOf(l.body->shadowColor()), (Components{0, 0, 0, 0.5}));
    EXPECT_EQ(l.body->shadowOffset(), CGSizeMake(0, -2));
    EXPECT_EQ(l.body->shadowRadius(), 4);
    EXPECT_EQ(l.body->shadowOpacity(), 0.6f);

    EXPECT_EQ(l.sheen->type(), kCAGradientLayerAxial);
    // Sheen and body share the 60-point size and the radius of 30, so the sheen covers the round
    // body exactly.
    EXPECT_EQ(l.sheen->frame(), CGRectMake(0, 0, 60, 60));
    EXPECT_EQ(l.sheen->cornerRadius(), 30);
    ASSERT_EQ(l.sheen->colors().size(), 2u);
    EXPECT_EQ(componentsOf(l.sheen->colors()[0]), (Components{1, 1, 1, 0.25}));
    EXPECT_EQ(componentsOf(l.sheen->colors()[1]), (Components{0, 0, 0, 0.2}));
    EXPECT_EQ(l.sheen->startPoint(), CGPointMake(0.5, 0));
    EXPECT_EQ(l.sheen->endPoint(), CGPointMake(0.5, 1));

    // An upright bar from 1.5 points below the body's centre to 2.5 points short of its rim.
    EXPECT_EQ(l.indicator->frame(), CGRectMake(26, 28.5, 8, 29));
    EXPECT_EQ(componentsOf(l.indicator->backgroundColor()), (Components{0.75, 0.75, 0.75, 0.8}));
    EXPECT_EQ(l.indicator->cornerRadius(), 4);
    EXPECT_EQ(componentsOf(l.indicator->shadowColor()), (Components{0, 0, 0, 1}));
    EXPECT_EQ(l.indicator->shadowOffset(), CGSizeMake(0, 1));
    EXPECT_EQ(l.indicator->shadowRadius(), 4);
    EXPECT_EQ(l.indicator->shadowOpacity(), 0.3f);

    // The text layers must follow the screen's scale, as a layer's own default of 1 would blur
    // text on a denser screen.
    const CGFloat screenScale = NSScreen::mainScreen()->backingScaleFactor();
    EXPECT_EQ(l.label->font()->pointSize(), 10);
    EXPECT_EQ(l.label->font()->weight(), NSFontWeightMedium);
    EXPECT_FALSE(l.label->font()->monospacedDigits());
    EXPECT_EQ(l.label->fontSize(), 10);
    EXPECT_EQ(componentsOf(l.label->foregroundColor()), (Components{0.9, 0.88, 0.92, 1.0}));
    EXPECT_EQ(l.label->alignmentMode(), kCAAlignmentCenter);
    EXPECT_EQ(l.label->contentsScale(), screenScale);

    EXPECT_EQ(l.value->font()->pointSize(), 9);
    EXPECT_EQ(l.value->font()->weight(), NSFontWeightRegular);
    // Digits of equal width keep the number from shifting sideways while the value changes; the
    // caption does without them.
    EXPECT_TRUE(l.value->font()->monospacedDigits());
    EXPECT_EQ(l.value->fontSize(), 9);
    EXPECT_EQ(componentsOf(l.value->foregroundColor()), (Components{0.75, 0.65, 0.85, 1.0}));
    EXPECT_EQ(l.value->alignmentMode(), kCAAlignmentCenter);
    EXPECT_EQ(l.value->contentsScale(), screenScale);
}

// Expected frames for one view size, in the view's coordinates with y pointing up. For the 70 x 90
// view the centre is at 90 - 20 - 30 = 40, so the body starts at 10. The halo is 12 points larger
// than the body, so it starts at 40 - 36 = 4. The value text ends at 10 - 6 = 4 and, being 12
// high, starts at -8, below the view's bottom edge.
struct GeometryCase {
    NSSize size;
    CGFloat knobSize;
    CGPoint centre;
    CGRect body;
    CGRect halo;
    CGRect label;
    CGRect value;
};

// The body's top lies 20 points below the view's top; the value text's top 6 points below the
// body; the caption at the bottom. The first is the editor's small knob, the second its large.
const GeometryCase kGeometryCases[] = {
    {{70, 90}, 60, {35, 40}, {5, 10, 60, 60}, {-1, 4, 72, 72}, {0, 5, 70, 14}, {0, -8, 70, 12}},
    {{100, 120},
     67,
     {50, 66.5},
     {16.5, 33, 67, 67},
     {10.5, 27, 79, 79},
     {0, 5, 100, 14},
     {0, 15, 100, 12}},
};

class KnobGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(KnobGeometry, PlacesTheLayersInTheView) {
    const GeometryCase& c = GetParam();
    const auto knob = makeKnob(NSMakeRect(0, 0, c.size.width, c.size.height));
    // 60 is already the default, so the first case checks the layers as first built and the second
    // those of a rebuild.
    knob->setKnobSize(c.knobSize);
    const KnobLayers l = layersOf(*knob);
    EXPECT_EQ(l.body->position(), c.centre);
    EXPECT_EQ(l.halo->position(), c.centre);
    // A layer's frame takes its transform into account. The knob still has its mid-range value and
    // is not turned, so the plain rectangle can be expected.
    EXPECT_EQ(l.body->frame(), c.body);
    EXPECT_EQ(l.halo->frame(), c.halo);
    EXPECT_EQ(l.label->frame(), c.label);
    EXPECT_EQ(l.value->frame(), c.value);
    EXPECT_EQ(l.body->cornerRadius(), c.knobSize / 2);
    // For a 67-point knob the bar is 32.5 high and centred at 48.25, so it runs from 32 to 64.5:
    // 1.5 below the body's centre at 33.5 and 2.5 short of its rim, as for the 60-point knob.
    EXPECT_EQ(l.indicator->bounds().size, CGSizeMake(8, c.knobSize / 2 - 1));
    EXPECT_EQ(l.indicator->position(), CGPointMake(c.knobSize / 2, 0.75 * c.knobSize - 2));
}

INSTANTIATE_TEST_SUITE_P(Sizes, KnobGeometry, ::testing::ValuesIn(kGeometryCases));

// The angle follows from 90 + 120 - 240 * value: 0.25 gives 90 + 60 = 150.
struct RotationCase {
    float value;
    double pointerDegrees; // direction of the pointer, counter-clockwise from +x
};

// +120 degrees of rotation at the minimum (eight o'clock), none at mid-range, -120 degrees at
// the maximum (four o'clock): the pointer turns clockwise as the value rises.
const RotationCase kRotationCases[] = {
    {0.0f, 210}, {0.25f, 150}, {0.5f, 90}, {0.75f, 30}, {1.0f, -30}};

class KnobRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(KnobRotation, TurnsTheBodyAtOnce) {
    const auto knob = makeKnob();
    knob->setValue(GetParam().value);
    expectPointer(*knob, GetParam().pointerDegrees);
    const auto change = layersOf(*knob).body->lastChange("transform");
    ASSERT_TRUE(change);
    // The change has to sit in a transaction with actions disabled. Otherwise the layer would
    // animate by itself and the pointer would trail behind the value.
    EXPECT_EQ(change->context, ChangeContext::transaction);
    EXPECT_TRUE(change->actionsDisabled);
    EXPECT_FALSE(change->animated);
}

INSTANTIATE_TEST_SUITE_P(Values, KnobRotation, ::testing::ValuesIn(kRotationCases));

TEST(KnobLayers, OnlyTheBodyTurns) {
    const auto knob = makeKnob();
    // At the minimum the body is turned by 120 degrees, so a rotation applied to another layer
    // would show as well.
    knob->setValue(0.0f);
    const KnobLayers l = layersOf(*knob);
    EXPECT_TRUE(CATransform3DIsIdentity(l.halo->transform()));
    EXPECT_TRUE(CATransform3DIsIdentity(l.label->transform()));
    EXPECT_TRUE(CATransform3DIsIdentity(l.value->transform()));
    EXPECT_TRUE(CATransform3DIsIdentity(l.sheen->transform()));
    EXPECT_TRUE(CATransform3DIsIdentity(l.indicator->transform()));
}

TEST(KnobRebuild, TheSameSizeRebuildsNothing) {
    const auto knob = makeKnob();
    const auto before = knob->layer()->sublayers();
    knob->setKnobSize(60);
    // Compares pointers, so layers that were replaced by equal-looking ones would fail too.
    EXPECT_EQ(knob->layer()->sublayers(), before);
}

TEST(KnobRebuild, AnotherSizeReplacesEachLayerOnce) {
    const auto knob = makeKnob(NSMakeRect(0, 0, 100, 120));
    knob->setValue(0.25f);
    // A copy, which keeps the old layers alive: no new layer can reuse an old address, and their
    // superlayer can still be read at the end.
    const auto before = knob->layer()->sublayers();
    knob->setKnobSize(67);
    const auto& after = knob->layer()->sublayers();
    ASSERT_EQ(after.size(), 4u);
    for (const auto& layer : after)
        EXPECT_EQ(std::find(before.begin(), before.end(), layer), before.end());
    const KnobLayers l = layersOf(*knob);
    ASSERT_TRUE(l.halo && l.body && l.label && l.value);
    // Bounds instead of frame, because the value 0.25 turns the body by 60 degrees and the frame
    // then encloses the turned square.
    EXPECT_EQ(l.body->bounds().size, CGSizeMake(67, 67));
    EXPECT_EQ(l.value->string(), "0.25");
    // The rebuilt body must take over the current value, not start at mid-range: 90 + 120 - 240 *
    // 0.25 = 150.
    expectPointer(*knob, 150);
    // The old layers must be detached from the root, or they would still be drawn under the new
    // ones.
    for (const auto& old : before)
        EXPECT_FALSE(old->superlayer());
}

TEST(KnobRebuild, ValueTextComesAndGoesWithShowValue) {
    const auto knob = makeKnob();
    knob->setValue(0.75f);
    // The value text is the last layer, so without it the positions of the others stay valid for
    // layersOf().
    knob->setShowValue(false);
    ASSERT_EQ(knob->layer()->sublayers().size(), 3u);
    EXPECT_FALSE(layersOf(*knob).value);
    EXPECT_TRUE(layersOf(*knob).label);

    // Set while no text exists to show it; the text created next must start with this value and
    // not with 0.75.
    knob->setValue(0.25f);
    knob->setShowValue(true);
    ASSERT_EQ(knob->layer()->sublayers().size(), 4u);
    ASSERT_TRUE(layersOf(*knob).value);
    EXPECT_EQ(layersOf(*knob).value->string(), "0.25");

    const auto before = knob->layer()->sublayers();
    knob->setShowValue(true);
    EXPECT_EQ(knob->layer()->sublayers(), before);
}

TEST(KnobRebuild, ACaptionSetLaterShowsAtTheNextRebuild) {
    const auto knob = makeKnob();
    knob->setLabel("DEPTH");
    EXPECT_EQ(knob->label(), "DEPTH");
    EXPECT_EQ(layersOf(*knob).label->string(), "RATE");
    // Any size other than the current 60 forces the rebuild that picks up the stored caption.
    knob->setKnobSize(50);
    EXPECT_EQ(layersOf(*knob).label->string(), "DEPTH");
}

TEST(KnobValueFormat, AnEqualFormatChangesNothing) {
    const auto knob = makeKnob();
    const auto valueLayer = layersOf(*knob).value;
    // Drops the text change logged so far, so that a redraw caused by the equal format would be
    // seen.
    valueLayer->clearChangeLog();
    knob->setValueFormat(std::string("%.2f"));
    EXPECT_FALSE(valueLayer->lastChange("string"));
}

TEST(KnobValueFormat, AnotherFormatRedrawsAtOnce) {
    const auto knob = makeKnob();
    knob->setValue(1.0f);
    knob->setValueFormat("%.1f Hz");
    EXPECT_EQ(knob->valueFormat(), "%.1f Hz");
    EXPECT_EQ(layersOf(*knob).value->string(), "1.0 Hz");
}

// printf would take the arguments of %s and %n for pointers, while the knob has only a number to
// show. The format is still stored as given; only the displayed text falls back.
TEST(KnobValueFormat, AHostileFormatShowsTheValueWithTwoDecimals) {
    const auto knob = makeKnob();
    knob->setValue(0.25f);
    knob->setValueFormat("%s%n");
    EXPECT_EQ(knob->valueFormat(), "%s%n");
    EXPECT_EQ(layersOf(*knob).value->string(), "0.25");
}

TEST(KnobValueFormat, IsKeptWithoutValueText) {
    const auto knob = makeKnob();
    knob->setShowValue(false);
    knob->setValueFormat("%.0f");
    EXPECT_EQ(knob->valueFormat(), "%.0f");
    knob->setShowValue(true);
    // The value is 0.5, and printf rounds the exact half to the even digit, hence 0 and not 1.
    EXPECT_EQ(layersOf(*knob).value->string(), "0");
}

TEST(KnobAccentColor, IsKeptButDrawnByNoLayer) {
    const auto knob = makeKnob();
    const auto green = NSColor::colorWithRed(0, 1, 0, 1);
    knob->setAccentColor(green);
    // A size other than 60 rebuilds the layers, so they are checked as created after the accent
    // was set.
    knob->setKnobSize(61);
    EXPECT_EQ(knob->accentColor(), green);

    const Components accent = componentsOf(green->CGColor());
    // Walks the whole tree. It is a std::function captured by reference because a lambda cannot
    // call itself by its own name. A layer without one of the colours yields NaN components, which
    // differ from the accent, so it passes.
    std::function<void(const CALayer&)> visit = [&](const CALayer& layer) {
        EXPECT_NE(componentsOf(layer.backgroundColor()), accent);
        EXPECT_NE(componentsOf(layer.shadowColor()), accent);
        EXPECT_NE(componentsOf(layer.borderColor()), accent);
        // Text and gradient colours exist only on these layer types; for other layers the pointer
        // cast gives null and the check is skipped.
        if (auto text = dynamic_cast<const CATextLayer*>(&layer)) {
            EXPECT_NE(componentsOf(text->foregroundColor()), accent);
        }
        if (auto gradient = dynamic_cast<const CAGradientLayer*>(&layer)) {
            for (const auto& color : gradient->colors())
                EXPECT_NE(componentsOf(color), accent);
        }
        for (const auto& sublayer : layer.sublayers())
            visit(*sublayer);
    };
    visit(*knob->layer());
}

} // namespace
