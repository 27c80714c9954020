/*
 * Checks SSButton by sending mouse events through a window and by calling its setters, then
 * reading the colours, frames and change logs of its layers. A press only recolours the bar; the
 * release decides whether the state flips, and a flip made by a click is reported to the toggle
 * handler. State set through the setter redraws the layers but stays silent. The fixture collects
 * the reports and finds the layers by their position in the tree, so a change in layer order has
 * to be matched there.
 */
#include "widgets/SSButton.h"

#include "LayerLookup.h"
#include "WidgetWindow.h"

#include <AppKit/NSFont.h>
#include <AppKit/NSScreen.h>
#include <QuartzCore/CATextLayer.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tests compare these exactly, component by component and without a tolerance.
const Components kOffBar{0.3, 0.3, 0.3, 0.4};
const Components kOnBar{0.35, 0.35, 0.35, 0.6};
const Components kPressedBar{0.15, 0.15, 0.15, 1.0};
const Components kPurple{0.65, 0.35, 0.75, 1.0};
const Components kOffLed{0.3, 0.3, 0.3, 0.6};

// Centre of the 90 x 30 button, in its own coordinates. Taken as window coordinates it would miss
// the button, whose frame starts at x = 155.
constexpr NSPoint kInside{45, 15};

class ButtonTest : public ::testing::Test {
protected:
    // The handler captures this and appends to toggles_, which is declared last but already
    // constructed when this body runs.
    ButtonTest() {
        button_->setOnToggle([this](bool on) { toggles_.push_back(on); });
    }

    // at() throws when a layer is missing, so a test fails instead of reading past the end; the
    // reference cast in titleText() does the same for a layer of another type.
    CALayer& bar() const { return *button_->layer()->sublayers().at(0); }
    CALayer& led() const { return *bar().sublayers().at(0); }
    CATextLayer& titleText() const { return dynamic_cast<CATextLayer&>(*bar().sublayers().at(1)); }

    // Reads the button's current off colour instead of kOffLed, so the check also holds for a
    // changed off colour once it is drawn. Zero shadow opacity means that an unlit LED has no
    // glow.
    void expectOffLook() const {
        EXPECT_EQ(componentsOf(bar().backgroundColor()), kOffBar);
        EXPECT_EQ(componentsOf(led().backgroundColor()),
                  componentsOf(button_->offColor()->CGColor()));
        EXPECT_EQ(led().shadowOpacity(), 0.0f);
    }
    // The LED and its glow must share one colour. A caller passes it where the purple default no
    // longer fits or to stress that the old colour is still drawn.
    void expectOnLook(const Components& ledColor = kPurple) const {
        EXPECT_EQ(componentsOf(bar().backgroundColor()), kOnBar);
        EXPECT_EQ(componentsOf(led().backgroundColor()), ledColor);
        EXPECT_EQ(componentsOf(led().shadowColor()), ledColor);
        EXPECT_EQ(led().shadowRadius(), 4);
        EXPECT_EQ(led().shadowOpacity(), 0.8f);
        EXPECT_EQ(led().shadowOffset(), CGSizeMake(0, 0));
    }

    std::shared_ptr<SSButton> button_ =
        NSObject::alloc<SSButton>()->initWithFrame(NSMakeRect(155, 5, 90, 30), "ADVANCED");
    WidgetWindow window_{button_, NSMakeSize(400, 640)};
    std::vector<bool> toggles_;
};

TEST_F(ButtonTest, IsBuiltOffWithItsLayers) {
    EXPECT_FALSE(button_->isOn());
    EXPECT_EQ(button_->title(), "ADVANCED");
    EXPECT_EQ(componentsOf(button_->onColor()->CGColor()), kPurple);
    EXPECT_EQ(componentsOf(button_->offColor()->CGColor()), kOffLed);
    EXPECT_EQ(CGColorGetAlpha(button_->layer()->backgroundColor()), 0.0);
    // Ends the test here if a layer is missing, since the checks below reach into the bar and both
    // of its sublayers.
    ASSERT_EQ(button_->layer()->sublayers().size(), 1u);
    ASSERT_EQ(bar().sublayers().size(), 2u);

    // 28 points high in a 30-point view, which leaves one point free above and below.
    EXPECT_EQ(bar().frame(), CGRectMake(0, 1, 90, 28));
    EXPECT_EQ(bar().cornerRadius(), 4);
    EXPECT_EQ(bar().borderWidth(), 1);
    EXPECT_EQ(componentsOf(bar().borderColor()), (Components{0.45, 0.45, 0.45, 0.4}));
    EXPECT_EQ(componentsOf(bar().shadowColor()), (Components{0, 0, 0, 0.5}));
    EXPECT_EQ(bar().shadowOffset(), CGSizeMake(0, -1));
    EXPECT_EQ(bar().shadowRadius(), 2);
    EXPECT_EQ(bar().shadowOpacity(), 0.4f);

    // Centred in the bar's height: (28 - 8) / 2 = 10. A radius of half the side makes it a circle.
    EXPECT_EQ(led().frame(), CGRectMake(8, 10, 8, 8));
    EXPECT_EQ(led().cornerRadius(), 4);

    // Starts 4 points after the LED's right edge at 16 and ends at 82, 8 points short of the bar's
    // right edge.
    EXPECT_EQ(titleText().frame(), CGRectMake(20, 8, 62, 12));
    EXPECT_EQ(titleText().string(), "ADVANCED");
    EXPECT_EQ(titleText().font()->pointSize(), 10);
    EXPECT_EQ(titleText().font()->weight(), NSFontWeightMedium);
    EXPECT_EQ(titleText().fontSize(), 10);
    EXPECT_EQ(componentsOf(titleText().foregroundColor()), (Components{0.9, 0.88, 0.92, 1.0}));
    EXPECT_EQ(titleText().alignmentMode(), kCAAlignmentCenter);
    EXPECT_EQ(titleText().contentsScale(), NSScreen::mainScreen()->backingScaleFactor());
    expectOffLook();
}

TEST_F(ButtonTest, AClickInsideSwitchesOnceAndReportsTheNewState) {
    window_.click(kInside);
    EXPECT_TRUE(button_->isOn());
    EXPECT_EQ(toggles_, std::vector<bool>{true});
    expectOnLook();

    window_.click(kInside);
    EXPECT_FALSE(button_->isOn());
    EXPECT_EQ(toggles_, (std::vector<bool>{true, false}));
    expectOffLook();
}

TEST_F(ButtonTest, TheAppearanceChangesInOneTransactionOfPointFifteenSeconds) {
    window_.click(kInside);
    // Both layers must log the same duration, so that the bar and the LED fade together.
    for (CALayer* layer : {&bar(), &led()}) {
        const auto change = layer->lastChange("backgroundColor");
        ASSERT_TRUE(change);
        EXPECT_EQ(change->context, ChangeContext::transaction);
        EXPECT_TRUE(change->animated);
        EXPECT_EQ(change->duration, 0.15);
    }
}

struct PressCase {
    const char* name;
    bool startsOn;
};

const PressCase kPressCases[] = {{"Off", false}, {"On", true}};

class ButtonPress : public ButtonTest, public ::testing::WithParamInterface<PressCase> {};

// With no transaction around it, the change runs with the platform's default duration instead of
// 0.15 seconds. State and handler must stay untouched until the release.
TEST_P(ButtonPress, ShowsThePressedLookOutsideAnyTransaction) {
    button_->setIsOn(GetParam().startsOn);
    window_.mouseDown(kInside);
    EXPECT_EQ(componentsOf(bar().backgroundColor()), kPressedBar);
    const auto change = bar().lastChange("backgroundColor");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->context, ChangeContext::none);
    EXPECT_TRUE(change->animated);
    EXPECT_EQ(change->duration, kQDefaultAnimationDuration);
    EXPECT_EQ(button_->isOn(), GetParam().startsOn);
    EXPECT_TRUE(toggles_.empty());
}

INSTANTIATE_TEST_SUITE_P(States, ButtonPress, ::testing::ValuesIn(kPressCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReleaseCase {
    NSPoint at; // in the button's coordinates; its bounds are 90 x 30
    bool inside;
};

// The whole view counts, not only the 28-point bar; the bounds include their lower and left
// edges and exclude their upper and right edges.
const ReleaseCase kReleaseCases[] = {
    {{45, 15}, true},  {{0, 0}, true},    {{89.5, 29.5}, true},
    {{45, 0.5}, true}, {{-1, 15}, false}, {{90, 15}, false},
    {{45, 30}, false}, {{45, -5}, false}, {{500, 500}, false},
};

class ButtonRelease : public ButtonTest, public ::testing::WithParamInterface<ReleaseCase> {};

// The press is the same in each case, so the release point alone decides the result.
TEST_P(ButtonRelease, SwitchesOnlyInsideAndAlwaysRestoresTheLook) {
    window_.mouseDown(kInside);
    window_.mouseUp(GetParam().at);
    EXPECT_EQ(button_->isOn(), GetParam().inside);
    EXPECT_EQ(toggles_, GetParam().inside ? std::vector<bool>{true} : std::vector<bool>{});
    if (GetParam().inside)
        expectOnLook();
    else
        expectOffLook();
}

INSTANTIATE_TEST_SUITE_P(Points, ButtonRelease, ::testing::ValuesIn(kReleaseCases));

TEST_F(ButtonTest, ReleasingOutsideWhileOnRestoresTheOnLook) {
    button_->setIsOn(true);
    window_.mouseDown(kInside);
    // x = 200 lies beyond the right edge at 90, so nothing switches; the bar must return from the
    // pressed colour to the on colour.
    window_.mouseUp({200, 15});
    EXPECT_TRUE(button_->isOn());
    EXPECT_TRUE(toggles_.empty());
    expectOnLook();
}

TEST_F(ButtonTest, ADoubleClickIsTwoClicks) {
    window_.click(kInside, 1);
    // The second click carries a click count of 2 and must still switch: off to on, then on to
    // off.
    window_.click(kInside, 2);
    EXPECT_FALSE(button_->isOn());
    EXPECT_EQ(toggles_, (std::vector<bool>{true, false}));
}

TEST_F(ButtonTest, SetIsOnShowsTheStateWithoutReporting) {
    button_->setIsOn(true);
    expectOnLook();
    // With the log emptied, the next check proves that setting an equal state writes the LED
    // colour again instead of returning early.
    led().clearChangeLog();
    button_->setIsOn(true);
    EXPECT_TRUE(led().lastChange("backgroundColor"));
    expectOnLook();
    button_->setIsOn(false);
    expectOffLook();
    EXPECT_TRUE(toggles_.empty());
}

TEST_F(ButtonTest, ANewOnColourShowsAtTheNextAppearanceUpdate) {
    button_->setIsOn(true);
    const auto green = NSColor::colorWithRed(0, 1, 0, 1);
    button_->setOnColor(green);
    EXPECT_EQ(button_->onColor(), green);
    // The setter only stores the colour: the lit LED stays purple until setIsOn() redraws it, even
    // with an unchanged state.
    expectOnLook(kPurple);
    button_->setIsOn(true);
    expectOnLook(componentsOf(green->CGColor()));
}

TEST_F(ButtonTest, ANewOffColourShowsAtTheNextAppearanceUpdate) {
    const auto red = NSColor::colorWithRed(1, 0, 0, 1);
    button_->setOffColor(red);
    EXPECT_EQ(componentsOf(led().backgroundColor()), kOffLed);
    // Two clicks lead through on and back to off, where the stored red is first drawn.
    window_.click(kInside);
    window_.click(kInside);
    EXPECT_EQ(componentsOf(led().backgroundColor()), componentsOf(red->CGColor()));
}

TEST_F(ButtonTest, ATitleSetLaterIsNotShown) {
    button_->setTitle("BASIC");
    EXPECT_EQ(button_->title(), "BASIC");
    EXPECT_EQ(titleText().string(), "ADVANCED");
}

// The click must not draw its own state after the handler returns, or the LED would show on while
// isOn() is false. One report is expected, because setIsOn() inside the handler does not call it
// again.
TEST_F(ButtonTest, AHandlerThatSetsTheStateSeesItShownAtTheEnd) {
    button_->setOnToggle([this](bool on) {
        toggles_.push_back(on);
        button_->setIsOn(false);
    });
    window_.click(kInside);
    EXPECT_EQ(toggles_, std::vector<bool>{true});
    EXPECT_FALSE(button_->isOn());
    expectOffLook();
}

TEST_F(ButtonTest, TheHandlerRunsAfterTheNewStateIsShown) {
    std::vector<Components> ledWhenCalled;
    button_->setOnToggle(
        [&](bool) { ledWhenCalled.push_back(componentsOf(led().backgroundColor())); });
    window_.click(kInside);
    EXPECT_EQ(ledWhenCalled, std::vector<Components>{kPurple});
}

TEST_F(ButtonTest, AHandlerMayReplaceItselfWhileItRuns) {
    int calls = 0;
    button_->setOnToggle([&](bool) {
        ++calls;
        // Replacing the handler here must not destroy the callable that is still running. The
        // second click then switches back to off without a call, so the count stays at 1.
        button_->setOnToggle(nullptr);
    });
    window_.click(kInside);
    window_.click(kInside);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(button_->isOn());
}

TEST_F(ButtonTest, WithoutAHandlerAClickStillSwitches) {
    button_->setOnToggle(nullptr);
    window_.click(kInside);
    EXPECT_TRUE(button_->isOn());
    expectOnLook();
}

} // namespace
