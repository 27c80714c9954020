// The editor as users see it: both modes rendered at the default backing scale, checked at a
// few pixels, and written beside this program (editor-basic.png, editor-advanced.png, and
// editor-bypassed.png) for a person to look at.

#include "MainLoop.h"
#include "editor/QuavelleView.h"
#include "host/EditorControls.h"
#include "host/PluginEditor.h"
#include "tests/au/BundleComponent.h"
#include "tests/au/EffectHost.h"

#include <AppKit/LayerBitmap.h>
#include <AppKit/LayerRenderer.h>
#include <AppKit/PNGFile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Quavelle::Test {
namespace {

constexpr CGFloat kScale = 2;
constexpr CGFloat kHeight = 640;

struct Rgb {
    double r, g, b;
};

// The body's gradient at a height measured from the top, 8-bit.
Rgb gradientAt(CGFloat fromTop) {
    const double t = fromTop / kHeight;
    return {255 * (0.50 - 0.20 * t), 255 * (0.38 - 0.16 * t), 255 * (0.55 - 0.20 * t)};
}

// A point of the panel (y up) in the bitmap.
RGBA8 pixelAt(const LayerBitmap& bitmap, NSPoint point) {
    return bitmap.pixel(int(std::floor(point.x * kScale)),
                        int(std::floor((kHeight - point.y) * kScale)));
}

int luminance(RGBA8 p) {
    return (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
}

// Pixels that differ between two pictures of one size, inside and outside a rectangle of the
// panel.
struct Differences {
    int inside = 0;
    int outside = 0;
};

Differences differences(const LayerBitmap& a, const LayerBitmap& b, NSRect area) {
    Differences found;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            const NSPoint point = NSMakePoint((x + 0.5) / kScale, kHeight - (y + 0.5) / kScale);
            ++(NSPointInRect(point, area) ? found.inside : found.outside);
        }
    }
    return found;
}

// Where a knob's pointer bar is, 15 points out from the body's centre along the bar: the body
// centre lies K/2 + 20 below the top of the knob's frame, and the bar turns from straight up
// by 120 degrees at the minimum to -120 at the maximum.
NSPoint pointerPoint(const SSKnob& knob) {
    const NSRect frame = knob.frame();
    const NSPoint centre = NSMakePoint(NSMidX(frame), NSMaxY(frame) - knob.knobSize() / 2 - 20);
    const double angle =
        2 * std::numbers::pi / 3 - 4 * std::numbers::pi / 3 * knob.normalizedValue();
    return NSMakePoint(centre.x - 15 * std::sin(angle), centre.y + 15 * std::cos(angle));
}

class EditorPicture : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        ASSERT_NE(bundleComponent(), nullptr);
        effect_ = std::make_unique<EffectHost>(bundleComponent());
        ASSERT_EQ(effect_->openStatus(), noErr);
        editor_ = std::make_unique<Host::PluginEditor>(effect_->unit(), NSMakeSize(400, 640));
        panel_ = std::dynamic_pointer_cast<QuavelleView>(editor_->view());
        ASSERT_NE(panel_, nullptr);
        // Values that turn the pointers away from straight up.
        ASSERT_EQ(effect_->setParameter(3, 0.8f), noErr);
        ASSERT_EQ(effect_->setParameter(5, 0.1f), noErr);
        tick();

        basic_ = LayerRenderer::renderViewToBitmap(*panel_, kScale);
        const Host::EditorControls controls(*panel_);
        editor_->click(Host::EditorControls::centreInWindow(controls.toggle()));
        advanced_ = LayerRenderer::renderViewToBitmap(*panel_, kScale);
        ASSERT_TRUE(PNGFile::write(basic_, QUAVELLE_TEST_OUTPUT_DIR "/editor-basic.png"));
        ASSERT_TRUE(PNGFile::write(advanced_, QUAVELLE_TEST_OUTPUT_DIR "/editor-advanced.png"));
    }

    void TearDown() override {
        editor_.reset();
        MainLoopTest::TearDown();
    }

    std::unique_ptr<EffectHost> effect_;
    std::unique_ptr<Host::PluginEditor> editor_;
    std::shared_ptr<QuavelleView> panel_;
    LayerBitmap basic_{1, 1};
    LayerBitmap advanced_{1, 1};
};

TEST_F(EditorPicture, TheBodyRunsFromLightPurpleAtTheTopToDarkPurpleAtTheBottom) {
    ASSERT_EQ(basic_.width(), 800);
    ASSERT_EQ(basic_.height(), 1280);
    // Clear of the artwork, text and toggle in both modes. The texture over the gradient
    // blends at most 0.2 x 0.35 = 7% of a grey 0.4-0.6 in, up to 6 levels; 2 more for the
    // 8-bit rounding and the gradient's slope across a pixel.
    constexpr double kTolerance = 8;
    for (const LayerBitmap* bitmap : {&basic_, &advanced_}) {
        for (const CGFloat fromTop : {10.0, 630.0}) {
            SCOPED_TRACE(fromTop);
            const RGBA8 p = pixelAt(*bitmap, NSMakePoint(20, kHeight - fromTop));
            const Rgb expected = gradientAt(fromTop);
            EXPECT_NEAR(p.r, expected.r, kTolerance);
            EXPECT_NEAR(p.g, expected.g, kTolerance);
            EXPECT_NEAR(p.b, expected.b, kTolerance);
            EXPECT_EQ(p.a, 255);
        }
    }
}

TEST_F(EditorPicture, EachModeShowsItsKnobsWhereTheTablePutsThem) {
    // A pointer bar is light (grey 0.75 at alpha 0.8); without a knob the same spot shows the
    // artwork's dark knob well or the purple body, both darker by far.
    constexpr int kPointer = 140;
    const std::shared_ptr<SSKnob> large[] = {panel_->largeRateKnob(), panel_->largeDepthKnob(),
                                             panel_->largeRandomKnob()};
    const std::shared_ptr<SSKnob> small[] = {panel_->rateKnob(),   panel_->depthKnob(),
                                             panel_->randomKnob(), panel_->mixKnob(),
                                             panel_->spreadKnob(), panel_->feedbackKnob()};
    for (const auto& knob : large) {
        SCOPED_TRACE(NSMidX(knob->frame()));
        EXPECT_GT(luminance(pixelAt(basic_, pointerPoint(*knob))), kPointer);
    }
    // Rate at 1 Hz points left, into the advanced mode's empty body.
    EXPECT_LT(luminance(pixelAt(advanced_, pointerPoint(*panel_->largeRateKnob()))), kPointer);
    for (const auto& knob : small) {
        SCOPED_TRACE(knob->label());
        EXPECT_GT(luminance(pixelAt(advanced_, pointerPoint(*knob))), kPointer);
    }
}

TEST_F(EditorPicture, BypassedOnlyTheLedDarksAndRunningAgainThePanelIsAsItWas) {
    const Host::EditorControls controls(*panel_);
    editor_->click(Host::EditorControls::centreInWindow(controls.toggle()));
    ASSERT_FALSE(panel_->showAdvanced());

    ASSERT_EQ(effect_->setGlobalProperty(kAudioUnitProperty_BypassEffect, 1), noErr);
    tick();
    const LayerBitmap bypassed = LayerRenderer::renderViewToBitmap(*panel_, kScale);
    ASSERT_TRUE(PNGFile::write(bypassed, QUAVELLE_TEST_OUTPUT_DIR "/editor-bypassed.png"));
    // The LED's square, 60 points about (200, 310); the LED's lens fills its middle.
    const NSRect led = NSMakeRect(170, 280, 60, 60);
    const Differences changed = differences(basic_, bypassed, led);
    EXPECT_EQ(changed.outside, 0);
    EXPECT_GT(changed.inside, 1000);
    EXPECT_GT(luminance(pixelAt(basic_, NSMakePoint(200, 310))), 150);
    EXPECT_LT(luminance(pixelAt(bypassed, NSMakePoint(200, 310))), 60);

    ASSERT_EQ(effect_->setGlobalProperty(kAudioUnitProperty_BypassEffect, 0), noErr);
    tick();
    const LayerBitmap running = LayerRenderer::renderViewToBitmap(*panel_, kScale);
    const Differences left = differences(basic_, running, led);
    EXPECT_EQ(left.inside, 0);
    EXPECT_EQ(left.outside, 0);
}

TEST_F(EditorPicture, TitleAndVersionShowOnlyInAdvancedMode) {
    // The title's and the version label's line, above the artwork's top edge (30 points down).
    int brightTitle = 0, greenerVersion = 0;
    for (int y = 16 * 2; y < 29 * 2; ++y) {
        const Rgb expected = gradientAt(y / kScale);
        // Inside the 2-point border.
        for (int x = 8; x < 792; ++x) {
            const RGBA8 b = basic_.pixel(x, y);
            ASSERT_NEAR(b.g, expected.g, 8) << "basic mode shows something at " << x << ", " << y;
            const RGBA8 a = advanced_.pixel(x, y);
            if (x >= 260 && x < 540 && a.r > 200 && a.g > 200 && a.b > 200)
                ++brightTitle;
            if (x >= 600 && x < 760 && a.g > b.g + 20)
                ++greenerVersion;
        }
    }
    EXPECT_GT(brightTitle, 200);
    EXPECT_GT(greenerVersion, 40);
}

} // namespace
} // namespace Quavelle::Test
