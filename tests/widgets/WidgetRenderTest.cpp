#include "widgets/SSButton.h"
#include "widgets/SSKnob.h"

#include <AppKit/LayerBitmap.h>
#include <AppKit/LayerRenderer.h>
#include <AppKit/PNGFile.h>
#include <QuartzCore/CALayer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr CGFloat kScale = 2;
constexpr CGFloat kBackground = 0.2;

// A dark opaque panel holding one widget, as the editor shows it.
class Panel {
public:
    Panel(NSSize size, std::shared_ptr<NSView> widget) {
        view_ = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, size.width, size.height));
        view_->setWantsLayer(true);
        view_->layer()->setBackgroundColor(CGColorCreateGenericGray(kBackground, 1));
        view_->addSubview(std::move(widget));
    }

    // Renders at kScale and writes the picture into the build tree for people to look at.
    LayerBitmap render(const std::string& name) const {
        LayerBitmap bitmap = LayerRenderer::renderViewToBitmap(*view_, kScale);
        EXPECT_TRUE(PNGFile::write(bitmap, std::string(QUAVELLE_WIDGETS_TEST_OUTPUT) + "/" + name +
                                               ".png"));
        return bitmap;
    }

    // A point in the panel's coordinates (y up) as the pixel there.
    RGBA8 pixel(const LayerBitmap& bitmap, NSPoint at) const {
        return bitmap.pixel(
            static_cast<int>(std::floor(at.x * kScale)),
            static_cast<int>(std::floor((view_->frame().size.height - at.y) * kScale)));
    }

private:
    std::shared_ptr<NSView> view_;
};

int brightness(RGBA8 p) {
    return (p.r + p.g + p.b) / 3;
}
// Positive for the widgets' purple (red and blue over green), about 0 for greys.
int purpleness(RGBA8 p) {
    return (p.r + p.b) / 2 - p.g;
}

// The knob (70 x 90, size 60) at (20, 30) in a 110 x 130 panel: body centre (55, 70), value
// text from y 22 to 34, below the knob's own frame.
constexpr NSPoint kKnobOrigin{20, 30};
constexpr NSPoint kBodyCentre{55, 70};
// Along the pointer bar, which runs from 1.5 to 27.5 points from the centre.
constexpr double kAlongPointer = 18;

struct KnobPicture {
    const char* name;
    float value;
    bool showValue;
    double pointerDegrees;
};

const KnobPicture kKnobPictures[] = {
    {"knob-min", 0.0f, true, 210},          {"knob-mid", 0.5f, true, 90},
    {"knob-max", 1.0f, true, -30},          {"knob-min-no-value", 0.0f, false, 210},
    {"knob-mid-no-value", 0.5f, false, 90}, {"knob-max-no-value", 1.0f, false, -30},
};

class KnobPictures : public ::testing::TestWithParam<KnobPicture> {};

TEST_P(KnobPictures, PointWhereTheValueSaysAndShowTheValueTextWhenAsked) {
    const KnobPicture& c = GetParam();
    auto knob = NSObject::alloc<SSKnob>()->initWithFrame(
        NSMakeRect(kKnobOrigin.x, kKnobOrigin.y, 70, 90), "RATE");
    knob->setShowValue(c.showValue);
    knob->setValue(c.value);
    const Panel panel(NSMakeSize(110, 130), knob);
    const LayerBitmap bitmap = panel.render(c.name);
    ASSERT_EQ(bitmap.width(), 220);

    // The light bar against the dark body, and nothing like it on the opposite side.
    const double radians = c.pointerDegrees * std::numbers::pi / 180;
    const NSPoint along = NSMakePoint(kBodyCentre.x + kAlongPointer * std::cos(radians),
                                      kBodyCentre.y + kAlongPointer * std::sin(radians));
    const NSPoint opposite = NSMakePoint(kBodyCentre.x - kAlongPointer * std::cos(radians),
                                         kBodyCentre.y - kAlongPointer * std::sin(radians));
    EXPECT_GT(brightness(panel.pixel(bitmap, along)),
              brightness(panel.pixel(bitmap, opposite)) + 60)
        << "pointer " << c.pointerDegrees;

    int purplePixels = 0;
    for (CGFloat y = 22; y < 34; y += 0.5)
        for (CGFloat x = 20; x < 90; x += 0.5)
            if (purpleness(panel.pixel(bitmap, {x, y})) > 20 &&
                brightness(panel.pixel(bitmap, {x, y})) > 90)
                ++purplePixels;
    if (c.showValue)
        EXPECT_GT(purplePixels, 20);
    else
        EXPECT_EQ(purplePixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, KnobPictures, ::testing::ValuesIn(kKnobPictures),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

// The button (90 x 30) at (20, 10) in a 130 x 50 panel: the LED's centre at (32, 25), the
// bar's right end, clear of LED and caption, at (106, 25), the LED's glow around (26, 25).
constexpr NSPoint kLedCentre{32, 25};
constexpr NSPoint kBarEnd{106, 25};
constexpr NSPoint kBesideLed{26.5, 25};

TEST(ButtonPictures, LightTheLedAndTheBarWhenOnAndDarkenTheBarWhenPressed) {
    auto button =
        NSObject::alloc<SSButton>()->initWithFrame(NSMakeRect(20, 10, 90, 30), "ADVANCED");
    const Panel panel(NSMakeSize(130, 50), button);
    const LayerBitmap off = panel.render("button-off");
    button->setIsOn(true);
    const LayerBitmap on = panel.render("button-on");
    button->mouseDown(NSEvent::mouseEvent(NSEventTypeLeftMouseDown, NSMakePoint(65, 25)));
    const LayerBitmap pressed = panel.render("button-pressed");

    const RGBA8 ledOff = panel.pixel(off, kLedCentre);
    const RGBA8 ledOn = panel.pixel(on, kLedCentre);
    EXPECT_LT(std::abs(purpleness(ledOff)), 4) << "a grey LED when off";
    EXPECT_GT(purpleness(ledOn), 40) << "a purple LED when on";
    EXPECT_GT(brightness(ledOn), brightness(ledOff) + 40);
    EXPECT_GT(purpleness(panel.pixel(on, kBesideLed)), purpleness(panel.pixel(off, kBesideLed)) + 5)
        << "a glow around the lit LED";

    const int barOff = brightness(panel.pixel(off, kBarEnd));
    const int barOn = brightness(panel.pixel(on, kBarEnd));
    const int barPressed = brightness(panel.pixel(pressed, kBarEnd));
    EXPECT_GT(barOn, barOff + 5);
    EXPECT_LT(barPressed, barOff - 10);
}

} // namespace
