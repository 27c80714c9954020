/*
 * Checks the panel view on its own, without a plug-in host around it. The layout tests build a
 * view at two sizes and compare its knobs, buttons and layers with positions worked out from the
 * width and height. The texture tests replay the seeded random draws behind the background lines.
 * The remaining tests put the view in a window, connect it through the bridge to a scripted audio
 * unit, and send mouse events to see values travel from knob to parameter to unit and back to the
 * paired knob. Knobs are matched by index throughout, so kKnobTable and knobsOf must keep the same
 * order.
 */
#include "editor/QuavelleView.h"

#include "MainLoop.h"
#include "ScriptedUnit.h"
#include "ViewLookup.h"
#include "editor/AUv2ParameterBridge.h"

#include <AppKit/NSFont.h>
#include <AppKit/NSScreen.h>
#include <AppKit/NSWindow.h>
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CAMediaTimingFunction.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// For the names of the panel-size cases.
static void PrintTo(const CGSize& size, std::ostream* os) {
    *os << size.width << " x " << size.height;
}

namespace Quavelle::Test {
namespace {

using Colour = std::array<CGFloat, 4>;
const Colour kPurple{0.65, 0.35, 0.75, 1.0};
const Colour kLightGrey{0.9, 0.9, 0.9, 1.0};
const Colour kBlack{0, 0, 0, 1.0};

// Makes a view that has no window and no parameter tree yet; 400 x 640 is the size used wherever a
// test doesn't pass its own.
std::shared_ptr<QuavelleView> makeView(CGFloat width = 400, CGFloat height = 640) {
    return NSObject::alloc<QuavelleView>()->initWithFrame(NSMakeRect(0, 0, width, height));
}

NSPoint centreOf(const NSRect& r) {
    return NSMakePoint(NSMidX(r), NSMidY(r));
}

// What one knob should look like in a panel of W x H. The expected frame is derived from the
// centre, so a row holds for both tested sizes.
struct KnobRow {
    const char* field;
    const char* label;
    // Centre = (xScale * W + xOffset, yFromTop ? H - y : y).
    CGFloat xScale, xOffset, y;
    // The large knobs are measured from the bottom edge and the small ones from the top, so a
    // change of height moves only the small ones relative to the bottom.
    bool yFromTop;
    bool large;
    Colour accent;
    const char* valueText; // at the fallback values; nullptr: no readout
};

// In creation order.
const KnobRow kKnobTable[] = {
    {"largeRateKnob", "", 0.25, 12, 519, false, true, kLightGrey, nullptr},
    {"largeDepthKnob", "", 0.5, 2, 462, false, true, kLightGrey, nullptr},
    {"largeRandomKnob", "", 0.75, -4, 519, false, true, kLightGrey, nullptr},
    {"rateKnob", "RATE", 0.25, 0, 100, true, false, kPurple, "1.0 Hz"},
    {"depthKnob", "DEPTH", 0.5, 0, 100, true, false, kPurple, "0.50"},
    {"randomKnob", "RANDOM", 0.75, 0, 100, true, false, kPurple, "0.50"},
    {"mixKnob", "MIX", 0.25, 0, 220, true, false, kPurple, "0.50"},
    {"spreadKnob", "SPREAD", 0.5, 0, 220, true, false, kPurple, "0.50"},
    {"feedbackKnob", "FEEDBACK", 0.75, 0, 220, true, false, kPurple, "0.00"},
};

// The parameter is the panel's size. A second width is needed to tell a fraction of the width from
// a constant: at 400 alone, 0.25 * W and a fixed 100 would give the same result.
class PanelLayout : public ::testing::TestWithParam<NSSize> {};

TEST_P(PanelLayout, KnobsAndToggleSitWhereTheTablePutsThem) {
    const CGFloat W = GetParam().width, H = GetParam().height;
    const auto view = makeView(W, H);
    ASSERT_NE(view, nullptr);
    const auto knobs = knobsOf(*view);
    // With no audio unit the parameters hold their fallback values, which the table's readouts
    // assume. The bridge stays in a local until the end of the test because the view does not keep
    // the tree alive by itself.
    const auto bridge = NSObject::alloc<AUv2ParameterBridge>()->initWithAudioUnit(nullptr);
    view->setParameterTree(bridge->parameterTree());

    // Knobs in creation order, then the toggle and the footswitch, in front of all layers.
    ASSERT_EQ(view->subviews().size(), 11u);
    // One index picks the knob, its table row and its place among the subviews, so reordering any
    // of the three fails here.
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        const KnobRow& row = kKnobTable[i];
        SCOPED_TRACE(row.field);
        const auto& knob = knobs[i];
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(view->subviews()[i], knob);
        // At 400 x 640, largeRateKnob has x = 0.25 * 400 + 12 = 112 and y = 519, giving the frame
        // (62, 459, 100, 120). The small rateKnob has x = 100 and y = 640 - 100 = 540, giving (65,
        // 495, 70, 90).
        const CGFloat x = row.xScale * W + row.xOffset;
        const CGFloat y = row.yFromTop ? H - row.y : row.y;
        const NSRect expected =
            row.large ? NSMakeRect(x - 50, y - 60, 100, 120) : NSMakeRect(x - 35, y - 45, 70, 90);
        EXPECT_EQ(knob->frame(), expected);
        EXPECT_EQ(knob->knobSize(), row.large ? 67 : 60);
        EXPECT_EQ(knob->label(), row.label);
        EXPECT_EQ(rgba(knob->accentColor()), row.accent);
        EXPECT_EQ(knob->showValue(), row.valueText != nullptr);
        // A new view starts in basic mode, where the large knobs show and the small ones are
        // hidden.
        EXPECT_EQ(knob->hidden(), !row.large);
        // The label's text comes first even when it is empty, so a large knob yields a single
        // empty string and a small one its label followed by its readout.
        std::vector<std::string> texts{row.label};
        if (row.valueText)
            texts.push_back(row.valueText);
        EXPECT_EQ(textsOf(*knob), texts);
    }
    EXPECT_EQ(view->rateKnob()->valueFormat(), "%.1f Hz");
    for (const auto& knob : {view->depthKnob(), view->randomKnob(), view->mixKnob(),
                             view->spreadKnob(), view->feedbackKnob()})
        EXPECT_EQ(knob->valueFormat(), "%.2f");

    const auto button = view->advancedButton();
    ASSERT_NE(button, nullptr);
    // The nine knobs take indices 0 to 8, which leaves 9 for the toggle and 10, the last, for the
    // footswitch.
    EXPECT_EQ(view->subviews()[9], button);
    EXPECT_EQ(view->subviews().back(), view->bypassSwitch());
    EXPECT_EQ(button->frame(), NSMakeRect(0.5 * W - 45, 5, 90, 30));
    EXPECT_EQ(button->title(), "ADVANCED");
    EXPECT_EQ(rgba(button->onColor()), kPurple);
    EXPECT_FALSE(button->isOn());
    EXPECT_FALSE(view->showAdvanced());
}

TEST_P(PanelLayout, DecorationIsLaidOutFromTheFrameItWasMadeWith) {
    const CGFloat W = GetParam().width, H = GetParam().height;
    const auto view = makeView(W, H);
    // The y axis must point up: the expected frames count from the bottom edge, so the toggle's y
    // of 5 means 5 points above it.
    EXPECT_FALSE(view->isFlipped());
    EXPECT_TRUE(view->wantsLayer());

    // Back to front: body, texture, pedal image, title, version label.
    const auto& layers = view->layer()->sublayers();
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0], view->backgroundLayer());
    EXPECT_EQ(layers[2], view->pedalImageLayer());
    EXPECT_EQ(layers[3], view->titleLayer());
    EXPECT_EQ(layers[4], view->versionLayer());

    const auto body = std::dynamic_pointer_cast<CAGradientLayer>(view->backgroundLayer());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->frame(), NSMakeRect(0, 0, W, H));
    ASSERT_EQ(body->colors().size(), 2u);
    EXPECT_EQ(rgba(body->colors()[0]), (Colour{0.50, 0.38, 0.55, 1.0}));
    EXPECT_EQ(rgba(body->colors()[1]), (Colour{0.30, 0.22, 0.35, 1.0}));
    // In unit coordinates with y up, 1.0 is the top edge, so the first, lighter colour lies at the
    // top and the second at the bottom.
    EXPECT_EQ(body->startPoint(), CGPointMake(0.5, 1.0));
    EXPECT_EQ(body->endPoint(), CGPointMake(0.5, 0.0));
    EXPECT_EQ(body->cornerRadius(), 12);
    EXPECT_EQ(body->borderWidth(), 2);
    EXPECT_EQ(rgba(body->borderColor()), (Colour{0.2, 0.2, 0.2, 1.0}));
    EXPECT_EQ(rgba(body->shadowColor()), kBlack);
    EXPECT_EQ(body->shadowOffset(), CGSizeMake(0, -4));
    EXPECT_EQ(body->shadowRadius(), 8);
    EXPECT_EQ(body->shadowOpacity(), 0.5f);

    const auto texture = layers[1];
    EXPECT_EQ(texture->frame(), NSMakeRect(0, 0, W, H));
    EXPECT_EQ(texture->opacity(), 0.2f);
    EXPECT_EQ(texture->cornerRadius(), 12);
    ASSERT_NE(texture->backgroundColor(), nullptr);
    // The texture is a pattern colour that repeats a 200 x 200 image, not one picture of the
    // panel's size, so it covers a panel of any size.
    ASSERT_NE(std::dynamic_pointer_cast<NSImage>(texture->backgroundColor()->pattern), nullptr);
    EXPECT_EQ(texture->backgroundColor()->pattern->tileSize(), NSMakeSize(200, 200));

    // This program's copy of the view lives in no bundle, so it finds no artwork.
    EXPECT_EQ(view->pedalImageLayer()->frame(), NSMakeRect(0, 0, W, H));
    EXPECT_EQ(view->pedalImageLayer()->contents(), nullptr);
    // The layer's visibility follows the mode and not its contents: it counts as shown in basic
    // mode even with no picture to draw.
    EXPECT_FALSE(view->pedalImageLayer()->hidden());

    // The expected look of one text layer; the shadow, scale and hidden state are common to both
    // and are checked in the loop below.
    struct TextRow {
        std::shared_ptr<CATextLayer> layer;
        const char* text;
        CGFloat size;
        NSFontWeight weight;
        Colour colour;
        const char* alignment;
        NSRect frame;
    };
    const TextRow texts[] = {
        {view->titleLayer(),
         "QUAVELLE",
         18,
         NSFontWeightBold,
         {0.90, 0.88, 0.92, 1.0},
         kCAAlignmentCenter,
         NSMakeRect(0, H - 40, W, 24)},
        {view->versionLayer(),
         "v1.0.0",
         10,
         NSFontWeightMedium,
         {0.6, 0.6, 0.6, 0.6},
         kCAAlignmentRight,
         NSMakeRect(W - 100, H - 40, 80, 24)},
    };
    for (const TextRow& row : texts) {
        SCOPED_TRACE(row.text);
        ASSERT_NE(row.layer, nullptr);
        EXPECT_EQ(row.layer->string(), row.text);
        ASSERT_NE(row.layer->font(), nullptr);
        EXPECT_EQ(row.layer->font()->pointSize(), row.size);
        EXPECT_EQ(row.layer->font()->weight(), row.weight);
        EXPECT_EQ(row.layer->fontSize(), row.size);
        EXPECT_EQ(rgba(row.layer->foregroundColor()), row.colour);
        EXPECT_EQ(row.layer->alignmentMode(), row.alignment);
        // A text layer rasterises its string at contentsScale, so leaving it at 1 would blur the
        // text on a screen with a higher backing scale.
        EXPECT_EQ(row.layer->contentsScale(), NSScreen::mainScreen()->backingScaleFactor());
        EXPECT_EQ(row.layer->frame(), row.frame);
        EXPECT_EQ(rgba(row.layer->shadowColor()), kBlack);
        EXPECT_EQ(row.layer->shadowOffset(), CGSizeMake(0, -1));
        EXPECT_EQ(row.layer->shadowRadius(), 2);
        EXPECT_EQ(row.layer->shadowOpacity(), 0.5f);
        // Both texts belong to advanced mode, and the view has not been switched yet.
        EXPECT_TRUE(row.layer->hidden());
    }
    // Only the two text layers take the screen's scale.
    for (const auto& layer : {layers[0], layers[1], layers[2]})
        EXPECT_EQ(layer->contentsScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelLayout,
                         ::testing::Values(NSMakeSize(400, 640), NSMakeSize(300, 500)),
                         [](const ::testing::TestParamInfo<NSSize>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the sizes are cut to whole numbers, as in 400x640.
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

// Takes the frames of all subviews and then all layers, before and after the resize, in the same
// order. Comparing the whole vectors also catches a subview or layer that was added or dropped on
// the way.
TEST(QuavelleView, KeepsItsLayoutWhenResized) {
    const auto view = makeView();
    std::vector<NSRect> before;
    for (const auto& subview : view->subviews())
        before.push_back(subview->frame());
    for (const auto& layer : view->layer()->sublayers())
        before.push_back(layer->frame());

    view->setFrame(NSMakeRect(0, 0, 800, 900));
    std::vector<NSRect> after;
    for (const auto& subview : view->subviews())
        after.push_back(subview->frame());
    for (const auto& layer : view->layer()->sublayers())
        after.push_back(layer->frame());
    EXPECT_EQ(after, before);
}

// The generator's draws, in the texture's order, for line i.
struct TextureLine {
    // The fields stand in the order the values are drawn. Swapping two draws would hand each field
    // the other's random number and change the lines from the first one on.
    double alpha, grey, y, width;
};

// Computes the lines independently of the view. It reseeds the process-wide drand48 generator and
// takes four draws a line, 800 in all, each in its own statement so that their order is fixed.
std::vector<TextureLine> expectedTexture() {
    srand48(42);
    std::vector<TextureLine> lines;
    for (int i = 0; i < 200; ++i) {
        TextureLine line;
        line.alpha = 0.1 + 0.25 * drand48();
        line.grey = 0.4 + 0.2 * drand48();
        line.y = (i - 0.25) + 0.5 * drand48();
        line.width = 0.3 + 0.4 * drand48();
        lines.push_back(line);
    }
    return lines;
}

// The returned pointer shares ownership of the image, so callers may pass a temporary view and go
// on using the image after that view is gone.
std::shared_ptr<NSImage> textureOf(const QuavelleView& view) {
    return std::dynamic_pointer_cast<NSImage>(textureLayerOf(view)->backgroundColor()->pattern);
}

// The lower bounds are inclusive and the upper ones exclusive because drand48 returns values from
// 0 up to, but not including, 1. Equal red, green and blue make the colour a pure grey.
TEST(BrushedMetalTexture, EveryLineKeepsToItsRanges) {
    const auto image = textureOf(*makeView());
    ASSERT_EQ(image->strokes().size(), 200u);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const ImageStroke& stroke = image->strokes()[static_cast<std::size_t>(i)];
        ASSERT_EQ(stroke.elements.size(), 2u);
        EXPECT_EQ(stroke.elements[0].type, NSBezierPathElementMoveTo);
        EXPECT_EQ(stroke.elements[1].type, NSBezierPathElementLineTo);
        const CGFloat y = stroke.elements[0].point.y;
        EXPECT_EQ(stroke.elements[0].point.x, 0);
        EXPECT_EQ(stroke.elements[1].point, NSMakePoint(200, y));
        EXPECT_GE(y, i - 0.25);
        EXPECT_LT(y, i + 0.25);
        EXPECT_GE(stroke.lineWidth, 0.3);
        EXPECT_LT(stroke.lineWidth, 0.7);
        const Colour c = rgba(stroke.color);
        EXPECT_EQ(c[0], c[1]);
        EXPECT_EQ(c[1], c[2]);
        EXPECT_GE(c[0], 0.4);
        EXPECT_LT(c[0], 0.6);
        EXPECT_GE(c[3], 0.1);
        EXPECT_LT(c[3], 0.35);
    }
}

TEST(BrushedMetalTexture, ReseedingWith42ReproducesEveryLineExactly) {
    const auto image = textureOf(*makeView());
    // The same double arithmetic on the same draws: exact equality.
    const auto expected = expectedTexture();
    ASSERT_EQ(image->strokes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const ImageStroke& stroke = image->strokes()[i];
        EXPECT_EQ(stroke.elements[0].point.y, expected[i].y);
        EXPECT_EQ(stroke.lineWidth, expected[i].width);
        EXPECT_EQ(rgba(stroke.color), (Colour{expected[i].grey, expected[i].grey, expected[i].grey,
                                              expected[i].alpha}));
    }
}

// The extra draws move the shared generator on between the two views. The textures can still match
// only if the second does not depend on the state it finds the generator in.
TEST(BrushedMetalTexture, TwoViewsDrawTheSameTextureWhateverWasDrawnBefore) {
    const auto first = textureOf(*makeView());
    for (int i = 0; i < 17; ++i)
        drand48();
    const auto second = textureOf(*makeView());
    ASSERT_EQ(first->strokes().size(), second->strokes().size());
    for (std::size_t i = 0; i < first->strokes().size(); ++i) {
        const ImageStroke& a = first->strokes()[i];
        const ImageStroke& b = second->strokes()[i];
        EXPECT_EQ(a.elements[0].point, b.elements[0].point);
        EXPECT_EQ(a.elements[1].point, b.elements[1].point);
        EXPECT_EQ(a.lineWidth, b.lineWidth);
        // The colours are compared by value; the two views may well hold separate colour objects,
        // and comparing the pointers would then fail.
        EXPECT_TRUE(CGColorEqualToColor(a.color, b.color));
    }
}

// A view in a window, bound to the tree of a bridge over a scripted unit. Time moves only on the
// test clock, so updates that go through the main loop arrive when a test runs it.
class PanelWithTree : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        // Indexed by parameter address: 0 rate, 1 depth, 2 random, 3 mix, 4 spread, 5 feedback and
        // 6 the advanced switch. They are set before the bridge is made, so that it starts from
        // them; none of the knob values is a fallback shown in the table.
        unit_.state().values = {2.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 0.0f};
        bridge_ = NSObject::alloc<AUv2ParameterBridge>()->initWithAudioUnit(unit_.unit());
        view_ = makeView();
        window_ = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 400, 640));
        window_->setContentView(view_);
        view_->setParameterTree(bridge_->parameterTree());
        // Lets whatever the binding queued on the main loop run now, so that each test starts from
        // a settled panel.
        mainLoop().runPending();
    }

    // Presses and releases at the toggle's centre, (200, 20). The view fills the window from its
    // origin, so a subview's frame can serve directly as a window position.
    void clickToggle() {
        const NSPoint at = centreOf(view_->advancedButton()->frame());
        window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseDown, at));
        window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseUp, at));
    }

    // Drags straight up or down from the knob's centre; a positive dy is upwards and raises the
    // value. The knob must be visible in the current mode to receive the events.
    void drag(const SSKnob& knob, CGFloat dy) {
        const NSPoint from = centreOf(knob.frame());
        window_->sendEvent(NSEvent::mouseEvent(NSEventTypeLeftMouseDown, from));
        window_->sendEvent(
            NSEvent::mouseEvent(NSEventTypeLeftMouseDragged, NSMakePoint(from.x, from.y + dy)));
        window_->sendEvent(
            NSEvent::mouseEvent(NSEventTypeLeftMouseUp, NSMakePoint(from.x, from.y + dy)));
    }

    // What each mode shows: pedal image, title, version, large knobs, small knobs.
    void expectMode(bool advanced) {
        EXPECT_EQ(view_->showAdvanced(), advanced);
        EXPECT_EQ(view_->pedalImageLayer()->hidden(), advanced);
        EXPECT_EQ(view_->titleLayer()->hidden(), !advanced);
        EXPECT_EQ(view_->versionLayer()->hidden(), !advanced);
        const auto knobs = knobsOf(*view_);
        // Indices 0 to 2 are the large knobs, hidden in advanced mode; the other six are hidden in
        // basic mode.
        for (std::size_t i = 0; i < knobs.size(); ++i)
            EXPECT_EQ(knobs[i]->hidden(), i < 3 ? advanced : !advanced) << kKnobTable[i].field;
        EXPECT_EQ(view_->advancedButton()->isOn(), advanced);
    }

    // Members are destroyed in reverse order, so the unit is declared first to outlive the bridge
    // built on it.
    ScriptedUnit unit_;
    std::shared_ptr<AUv2ParameterBridge> bridge_;
    std::shared_ptr<QuavelleView> view_;
    std::shared_ptr<NSWindow> window_;
};

TEST_F(PanelWithTree, BindsEachKnobToItsParameterInTheTree) {
    const auto tree = bridge_->parameterTree();
    EXPECT_EQ(view_->parameterTree(), tree);
    // The three large knobs share addresses 0, 1 and 2 with the small rate, depth and random
    // knobs. Address 6 is missing because the toggle, not a knob, controls it.
    const AUParameterAddress addresses[] = {0, 1, 2, 0, 1, 2, 3, 4, 5};
    const auto knobs = knobsOf(*view_);
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        SCOPED_TRACE(kKnobTable[i].field);
        const auto parameter = tree->parameterWithAddress(addresses[i]);
        EXPECT_EQ(knobs[i]->parameter(), parameter);
        EXPECT_EQ(knobs[i]->parameterTree(), tree);
        EXPECT_EQ(knobs[i]->value(), parameter->value());
        EXPECT_EQ(knobs[i]->minValue(), parameter->minValue());
        EXPECT_EQ(knobs[i]->maxValue(), parameter->maxValue());
    }
    // Entry 0 is the label and entry 1 the readout. These values differ from the table's 1.0 Hz
    // and 0.00, so they show that the readout follows the bound parameter.
    EXPECT_EQ(textsOf(*view_->rateKnob())[1], "2.0 Hz");
    EXPECT_EQ(textsOf(*view_->feedbackKnob())[1], "0.25");
}

TEST_F(PanelWithTree, ANilTreeKeepsTheBindingsAndTheTreeIsHeldWeakly) {
    const auto tree = bridge_->parameterTree();
    // Clearing the tree empties the view's own reference but does not unbind the knobs, which
    // still report the earlier tree.
    view_->setParameterTree(nullptr);
    EXPECT_EQ(view_->parameterTree(), nullptr);
    for (const auto& knob : knobsOf(*view_))
        EXPECT_EQ(knob->parameterTree(), tree);

    view_->setParameterTree(tree);
    // The local pointer now keeps the tree alive, so the view's weak reference still finds it
    // after the bridge has gone.
    bridge_.reset();
    EXPECT_EQ(view_->parameterTree(), tree);
}

TEST_F(PanelWithTree, ReleasingTheBridgeLeavesTheViewWithoutATree) {
    // No test variable holds the tree here, so it goes with the bridge. This would fail if the
    // view or one of its knobs owned the tree.
    bridge_.reset();
    EXPECT_EQ(view_->parameterTree(), nullptr);
    // The panel still switches; nothing is written.
    const int writes = unit_.state().setCalls;
    clickToggle();
    expectMode(true);
    EXPECT_EQ(unit_.state().setCalls, writes);
}

TEST_F(PanelWithTree, TurningOneKnobOfAPairMovesTheOther) {
    const auto largeDepth = view_->largeDepthKnob();
    drag(*largeDepth, 40);
    // 40 points are a fifth of the range: 0.1 + 0.2, rounded once to float.
    EXPECT_EQ(largeDepth->value(), 0.3f);
    // The unit has the new value as soon as the drag ends, whereas the paired knob is checked only
    // after the main loop has run.
    EXPECT_EQ(unit_.state().values[1], largeDepth->value());
    mainLoop().runPending();
    // Followed while hidden too, so it shows the right value when it appears.
    EXPECT_EQ(view_->depthKnob()->value(), largeDepth->value());

    clickToggle(); // the small knobs take events only while shown
    const auto rate = view_->rateKnob();
    // Only the direction of the change is checked here, followed by exact agreement between the
    // knob, the unit and the paired knob.
    drag(*rate, -20);
    EXPECT_LT(rate->value(), 2.0f);
    EXPECT_EQ(unit_.state().values[0], rate->value());
    mainLoop().runPending();
    EXPECT_EQ(view_->largeRateKnob()->value(), rate->value());
}

TEST_F(PanelWithTree, ToggleClicksSwitchModesAndWriteTheAdvancedParameter) {
    expectMode(false);
    clickToggle();
    expectMode(true);
    EXPECT_EQ(unit_.state().values[6], 1.0f);
    // The click must reach both the unit and the tree's own copy of the parameter; checking one
    // alone would miss the two drifting apart.
    EXPECT_EQ(bridge_->parameterTree()->parameterWithAddress(6)->value(), 1.0f);
    clickToggle();
    expectMode(false);
    EXPECT_EQ(unit_.state().values[6], 0.0f);
}

TEST_F(PanelWithTree, TheSwitchIsOneEaseInEaseOutGroupOfAThirdOfASecond) {
    // Both directions are tried, since each hides one set of items and shows the other. Items
    // being shown must be animated just like those being hidden.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        view_->toggleAdvanced(on);
        // Layers directly, knobs through their animator proxies.
        for (const auto& layer :
             {view_->pedalImageLayer(), std::shared_ptr<CALayer>(view_->titleLayer()),
              std::shared_ptr<CALayer>(view_->versionLayer())}) {
            const auto change = layer->lastChange("hidden");
            ASSERT_TRUE(change.has_value());
            EXPECT_EQ(change->context, ChangeContext::animationGroup);
            EXPECT_EQ(change->duration, 0.3);
            EXPECT_EQ(change->timingFunction, kCAMediaTimingFunctionEaseInEaseOut);
        }
        for (const auto& knob : knobsOf(*view_)) {
            const auto change = knob->lastChange("hidden");
            ASSERT_TRUE(change.has_value());
            EXPECT_TRUE(change->throughAnimator);
            EXPECT_EQ(change->context, ChangeContext::animationGroup);
            EXPECT_EQ(change->duration, 0.3);
            EXPECT_EQ(change->timingFunction, kCAMediaTimingFunctionEaseInEaseOut);
        }
    }
}

TEST_F(PanelWithTree, SwitchingToTheSameModeAgainWritesAgain) {
    view_->toggleAdvanced(true);
    const int writes = unit_.state().setCalls;
    view_->toggleAdvanced(true);
    // Asking for the current mode is not skipped: it costs exactly one more write and leaves the
    // panel as it was.
    EXPECT_EQ(unit_.state().setCalls, writes + 1);
    EXPECT_EQ(unit_.state().values[6], 1.0f);
    EXPECT_TRUE(view_->showAdvanced());
    EXPECT_TRUE(view_->pedalImageLayer()->hidden());
    // Size tells the knobs apart here: 67 marks a large one, which must be hidden in advanced
    // mode, and 60 a small one, which must be visible.
    for (const auto& knob : knobsOf(*view_))
        EXPECT_EQ(knob->hidden(), knob->knobSize() == 67);
}

TEST_F(PanelWithTree, TheToggleDoesNotKeepTheViewAlive) {
    const auto button = view_->advancedButton();
    const std::weak_ptr<QuavelleView> weakView = view_;
    // The window holds the view as its content view, so both references have to go before the view
    // can be destroyed.
    window_.reset();
    view_.reset();
    EXPECT_TRUE(weakView.expired());
    const int writes = unit_.state().setCalls;
    // The button outlives the view through the local pointer, so its callback can still be called.
    // It must notice that the view has gone and write nothing; a callback that owned the view
    // would already have failed the check above.
    button->onToggle()(true);
    EXPECT_EQ(unit_.state().setCalls, writes);
}

} // namespace
} // namespace Quavelle::Test
