// Presentation at a moment: animated changes of a tree in a window start transitions on the
// main run loop's clock, which the presentation functions draw part way; the final-state
// renderer keeps drawing model values. The clock is the test clock, so every time is exact.

#include <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// An odd start, so that no time below is a round number by accident.
constexpr CFTimeInterval kStart = 0.7;
// The references below are given to six decimals.
constexpr double kCurveTolerance = 1e-6;

// The eased fraction at a quarter, a half and three quarters of the duration, from an
// independent bisection of each curve with the platform's documented control points.
constexpr double kEaseInEaseOutQuarter = 0.129162;
// This curve is symmetric about its middle, so the value is 1 - 0.129162, and the eased fraction
// at half time is exactly 0.5.
constexpr double kEaseInEaseOutThreeQuarters = 0.870838;
// Applies to changes made outside a group or transaction, which run 0.25 s. An alpha going from 1
// to 0.2 therefore reads 1 - 0.8 * 0.802403 = 0.358078 at 0.125 s.
constexpr double kDefaultHalf = 0.802403;

TEST(TimingFunction, NamedCurvesFollowTheirControlPoints) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points; // time fraction, eased fraction
    };
    const Case cases[] = {
        {kCAMediaTimingFunctionLinear, {{0.1, 0.1}, {0.25, 0.25}, {0.9, 0.9}}},
        {kCAMediaTimingFunctionEaseIn, {{0.1, 0.017027}, {0.5, 0.315357}, {0.9, 0.839428}}},
        {kCAMediaTimingFunctionEaseOut, {{0.1, 0.160572}, {0.5, 0.684643}, {0.9, 0.982973}}},
        {kCAMediaTimingFunctionEaseInEaseOut,
         {{0.1, 0.019722}, {0.25, kEaseInEaseOutQuarter}, {0.5, 0.5}, {0.9, 0.980278}}},
        {kCAMediaTimingFunctionDefault, {{0.1, 0.094796}, {0.5, kDefaultHalf}, {0.9, 0.994316}}},
    };
    for (const Case& c : cases) {
        const auto function = CAMediaTimingFunction::functionWithName(c.name);
        // Stops the test on a null function, which the calls below would dereference.
        ASSERT_NE(function, nullptr) << c.name;
        // The ends are exact, and times outside the duration are clamped to them.
        EXPECT_EQ(function->easedFraction(0), 0) << c.name;
        EXPECT_EQ(function->easedFraction(1), 1) << c.name;
        EXPECT_EQ(function->easedFraction(-0.5), 0) << c.name;
        EXPECT_EQ(function->easedFraction(2), 1) << c.name;
        for (const auto& [time, eased] : c.points)
            EXPECT_NEAR(function->easedFraction(time), eased, kCurveTolerance)
                << c.name << " at " << time;
    }
}

CGColorRef rgba(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return CGColorCreateGenericRGB(r, g, b, a);
}

// A window showing a 40 x 40 content view; inside it the 20 x 20 view `box`, whose root layer
// carries the 10 x 10 sublayer `layer`. Built before it goes into the window, so the set-up
// itself starts no transition.
struct Tree {
    // Being in a window is what lets changes animate; the cases that need a tree off screen call
    // setContentView(nullptr) on it.
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSView> content;
    std::shared_ptr<NSView> box;
    std::shared_ptr<CALayer> layer;
};

Tree makeTree() {
    Tree tree;
    tree.content = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 40));
    tree.content->setWantsLayer(true);
    tree.content->layer()->setBackgroundColor(rgba(1, 1, 1, 1));
    tree.box = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(10, 10, 20, 20));
    tree.box->setWantsLayer(true);
    tree.box->layer()->setBackgroundColor(rgba(1, 0, 0, 1));
    tree.layer = CALayer::layer();
    // Every rectangle is centred on the same point: in content coordinates the box spans 10 to 30
    // and this layer 15 to 25. Pixel (20, 20), which the frame tests read, is thus covered by
    // both, whichever way the y axis runs.
    tree.layer->setFrame(CGRectMake(5, 5, 10, 10));
    tree.layer->setBackgroundColor(rgba(1, 0, 0, 1));
    tree.box->layer()->addSublayer(tree.layer);
    tree.content->addSubview(tree.box);
    tree.window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 40, 40));
    tree.window->setContentView(tree.content);
    return tree;
}

// Duration and timing are set before `body` runs so that its changes pick them up. They affect
// sublayers and calls through animator(); a direct change of a view or of its root layer jumps
// even in here.
void inGroup(CFTimeInterval duration, const char* timing, const std::function<void()>& body) {
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext& context) {
        context.setDuration(duration);
        context.setTimingFunction(CAMediaTimingFunction::functionWithName(timing));
        body();
    });
}

// The settings sit between begin and commit, so they belong to this transaction alone. Linear
// pacing lets the expected values be worked out as plain proportions of the duration.
void inTransaction(CFTimeInterval duration, const std::function<void()>& body) {
    CATransaction::begin();
    CATransaction::setAnimationDuration(duration);
    CATransaction::setAnimationTimingFunction(
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    body();
    CATransaction::commit();
}

// A change of the sublayer in a transaction of `duration` at linear pacing.
std::function<void(Tree&)> sublayerInTransaction(CFTimeInterval duration,
                                                 std::function<void(CALayer&)> set) {
    // `duration` and `set` are copied because the returned function runs from a case table long
    // after this call has ended. The inner lambda can refer to them, since inTransaction calls it
    // before returning.
    return [duration, set](Tree& t) { inTransaction(duration, [&] { set(*t.layer); }); };
}

// With actions disabled a sublayer change takes effect at once, and it also ends a transition
// already running on that property.
void withoutActions(const std::function<void()>& body) {
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    body();
    CATransaction::commit();
}

// What a case reads at a moment; nullopt while the object is presented hidden.
using Reading = std::optional<QTransitionValue>;
using Reader = std::function<Reading(const Tree&, CFTimeInterval)>;

// Keeps a hidden object apart from one that is shown at zero: a finished fade-out reads nullopt,
// while the first moment of a fade-in reads 0.
Reading scalar(bool hidden, CGFloat value) {
    return hidden ? Reading() : QTransitionValue{value};
}

// A colour without components reads as QTransitionValue{}, which is how the tables write the end
// of a fade to no colour. Four components are read, as the rgba() colours of those tables have.
Reading components(const CGColorRef& color) {
    const CGFloat* rgba = CGColorGetComponents(color);
    return rgba ? QTransitionValue{rgba[0], rgba[1], rgba[2], rgba[3]} : QTransitionValue{};
}

// Asks the view, since a fade made through its animator is read as the view's own alpha; the next
// reader asks the root layer of the same view.
const Reader kBoxAlpha = [](const Tree& t, CFTimeInterval time) {
    const auto shown = t.box->presentation(time);
    return scalar(shown.hidden, shown.alphaValue);
};
const Reader kBoxLayerOpacity = [](const Tree& t, CFTimeInterval time) {
    const auto shown = t.box->layer()->presentation(time);
    return scalar(shown.hidden, shown.opacity);
};
const Reader kLayerOpacity = [](const Tree& t, CFTimeInterval time) {
    const auto shown = t.layer->presentation(time);
    return scalar(shown.hidden, shown.opacity);
};
// Colours move component by component, alpha included. From (1, 0, 0, 1) to (0, 0, 1, 0.4), a
// third of the way reads red 2/3, blue 1/3 and alpha 1 - 0.6 / 3 = 0.8.
const Reader kLayerBackground = [](const Tree& t, CFTimeInterval time) {
    return components(t.layer->presentation(time).backgroundColor);
};
// makeTree sets no border colour, so the transition starts from the layer's default, opaque black:
// half way to opaque green reads (0, 0.5, 0, 1).
const Reader kLayerBorder = [](const Tree& t, CFTimeInterval time) {
    return components(t.layer->presentation(time).borderColor);
};
// Starts from the default opaque black too. Half way to white at alpha 0.5 gives 0.5 in each
// colour component and an alpha of 0.75.
const Reader kLayerShadowColor = [](const Tree& t, CFTimeInterval time) {
    return components(t.layer->presentation(time).shadowColor);
};
// Passes false for hidden because the shadow cases do not hide the layer. The default is 0, so a
// quarter of the way to 0.8 reads 0.2.
const Reader kLayerShadowOpacity = [](const Tree& t, CFTimeInterval time) {
    return scalar(false, t.layer->presentation(time).shadowOpacity);
};
// The default radius is 3, so half way to 7 reads 5.
const Reader kLayerShadowRadius = [](const Tree& t, CFTimeInterval time) {
    return scalar(false, t.layer->presentation(time).shadowRadius);
};

struct Sample {
    CFTimeInterval after; // seconds after the change
    Reading expected;
};

// The ASSERT leaves this helper but not the calling test, so the remaining samples are still
// checked. It also guards the dereferences below: past it, either both readings hold a value or
// neither does.
void expectReading(const Reading& actual, const Reading& expected, const std::string& where) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << where << ": shown or hidden";
    if (!expected)
        return;
    // Float properties (opacity) hold about seven digits.
    for (std::size_t i = 0; i < expected->size(); ++i)
        EXPECT_NEAR((*actual)[i], (*expected)[i], kCurveTolerance) << where << ", component " << i;
}

// Case tables print as their names.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// types. Without it, a parameter would be printed as raw bytes. The constraint leaves types that
// have no `name` to the default printer.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PresentationTest : public ::testing::Test {
protected:
    // Time stands still at kStart until a test runs the loop, so a change made at the beginning of
    // a test starts at exactly 0.7.
    void SetUp() override { NSRunLoop::mainRunLoop()->useTestClock(kStart); }
    // The main run loop is shared by the whole process, so the test clock has to be taken off
    // again or later tests would inherit it.
    void TearDown() override { NSRunLoop::mainRunLoop()->useRealClock(); }
};

// One change made at kStart and the values it should show afterwards. The name also becomes part
// of the test's name, so it must be unique in its table and made of letters, digits or
// underscores.
struct PresentedCase {
    const char* name;
    std::function<void(Tree&)> change;
    Reader read;
    std::vector<Sample> samples;
};

class PresentedValueTest : public PresentationTest,
                           public ::testing::WithParamInterface<PresentedCase> {};

TEST_P(PresentedValueTest, FollowsTheChangeAndItsContext) {
    const PresentedCase& c = GetParam();
    Tree tree = makeTree();
    c.change(tree);
    // The clock is not moved here: each moment is just handed to the reader, so one change can be
    // sampled at several times, in whatever order the table gives.
    for (const Sample& sample : c.samples)
        expectReading(c.read(tree, kStart + sample.after), sample.expected,
                      std::string(c.name) + " at +" + std::to_string(sample.after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentedValueTest,
    ::testing::Values(
        // The mode switch's knobs: a fade over the group's 0.3 s, eased in and out, then hidden.
        PresentedCase{"viewHiddenThroughAnimatorInGroup",
                      [](Tree& t) {
                          // At 0.075 s, a quarter of 0.3 s, alpha has lost the eased 0.129162 and
                          // reads 0.870838. At 0.3 s the view reads as hidden rather than as alpha
                          // 0, because the end moment already belongs to the final state.
                          inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                                  [&] { t.box->animator().setHidden(true); });
                      },
                      kBoxAlpha,
                      {{0, QTransitionValue{1}},
                       {0.075, QTransitionValue{1 - kEaseInEaseOutQuarter}},
                       {0.15, QTransitionValue{0.5}},
                       {0.225, QTransitionValue{1 - kEaseInEaseOutThreeQuarters}},
                       {0.3, std::nullopt}}},
        // Appearing: shown at once, at alpha 0, and faded in.
        PresentedCase{
            "viewShownThroughAnimatorInGroup",
            [](Tree& t) {
                // Hidden directly, which jumps, so the animated change that follows starts from a
                // view that is really hidden.
                t.box->setHidden(true);
                inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                        [&] { t.box->animator().setHidden(false); });
            },
            kBoxAlpha,
            {{0, QTransitionValue{0}}, {0.15, QTransitionValue{0.5}}, {0.3, QTransitionValue{1}}}},
        PresentedCase{
            "viewAlphaThroughAnimatorOutsideAGroup",
            [](Tree& t) { t.box->animator().setAlphaValue(0.2); },
            kBoxAlpha,
            {{0.125, QTransitionValue{1 - 0.8 * kDefaultHalf}}, {0.25, QTransitionValue{0.2}}}},
        PresentedCase{"viewHiddenDirectlyInGroupJumps",
                      [](Tree& t) {
                          // The same change as in the first case but without animator(): the group
                          // alone does not animate a view, so it is hidden from the first moment.
                          inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                                  [&] { t.box->setHidden(true); });
                      },
                      kBoxAlpha,
                      {{0, std::nullopt}}},
        PresentedCase{"rootLayerOpacityInGroupJumps",
                      [](Tree& t) {
                          // A view's root layer does not animate by itself, unlike the sublayers
                          // below it, so the new opacity shows at once.
                          inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                                  [&] { t.box->layer()->setOpacity(0.5f); });
                      },
                      kBoxLayerOpacity,
                      {{0, QTransitionValue{0.5}}}},
        PresentedCase{"sublayerOpacityWithoutActionsJumps",
                      [](Tree& t) { withoutActions([&] { t.layer->setOpacity(0.4f); }); },
                      kLayerOpacity,
                      {{0, QTransitionValue{0.4f}}}},
        // The toggle's pressed look: the implicit animation, 0.25 s at the default pacing.
        PresentedCase{"sublayerOpacityOutsideATransaction",
                      [](Tree& t) { t.layer->setOpacity(0.4f); },
                      kLayerOpacity,
                      {{0, QTransitionValue{1}},
                       {0.125, QTransitionValue{1 - 0.6 * kDefaultHalf}},
                       {0.25, QTransitionValue{0.4f}}}},
        // The pedal image and the text layers of the mode switch.
        PresentedCase{"sublayerHiddenInGroup",
                      [](Tree& t) {
                          // A sublayer needs no animator: inside a group its hidden flag fades as
                          // opacity, 0.5 at half time, and turns into hidden at the end.
                          inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                                  [&] { t.layer->setHidden(true); });
                      },
                      kLayerOpacity,
                      {{0.15, QTransitionValue{0.5}}, {0.3, std::nullopt}}},
        // The toggle's LED and bar: colours component by component over the transaction's time.
        PresentedCase{"sublayerBackgroundInATransaction",
                      sublayerInTransaction(
                          0.15, [](CALayer& l) { l.setBackgroundColor(rgba(0, 0, 1, 0.4)); }),
                      kLayerBackground,
                      {{0.05, QTransitionValue{2.0 / 3, 0, 1.0 / 3, 0.8}},
                       {0.15, QTransitionValue{0, 0, 1, 0.4}}}},
        PresentedCase{"sublayerBackgroundToNoColourFadesToClear",
                      sublayerInTransaction(0.2, [](CALayer& l) { l.setBackgroundColor({}); }),
                      kLayerBackground,
                      {{0.1, QTransitionValue{0.5, 0, 0, 0.5}}, {0.2, QTransitionValue{}}}},
        PresentedCase{
            "sublayerBorderColour",
            sublayerInTransaction(0.2, [](CALayer& l) { l.setBorderColor(rgba(0, 1, 0, 1)); }),
            kLayerBorder,
            {{0.1, QTransitionValue{0, 0.5, 0, 1}}}},
        PresentedCase{
            "sublayerShadowColour",
            sublayerInTransaction(0.2, [](CALayer& l) { l.setShadowColor(rgba(1, 1, 1, 0.5)); }),
            kLayerShadowColor,
            {{0.1, QTransitionValue{0.5, 0.5, 0.5, 0.75}}}},
        PresentedCase{"sublayerShadowOpacity",
                      sublayerInTransaction(0.2, [](CALayer& l) { l.setShadowOpacity(0.8f); }),
                      kLayerShadowOpacity,
                      {{0.05, QTransitionValue{0.2}}, {0.2, QTransitionValue{0.8f}}}},
        PresentedCase{"sublayerShadowRadius",
                      sublayerInTransaction(0.2, [](CALayer& l) { l.setShadowRadius(7); }),
                      kLayerShadowRadius,
                      {{0.1, QTransitionValue{5}}, {0.2, QTransitionValue{7}}}},
        // Off screen nothing was shown to move from.
        PresentedCase{"sublayerOfATreeOutsideAWindowJumps",
                      [](Tree& t) {
                          // Taken out of the window first, the tree jumps on the very change that
                          // animates in sublayerOpacityOutsideATransaction.
                          t.window->setContentView(nullptr);
                          t.layer->setOpacity(0.4f);
                      },
                      kLayerOpacity,
                      {{0, QTransitionValue{0.4f}}}},
        PresentedCase{"viewOutsideAWindowJumps",
                      [](Tree& t) {
                          // Off screen, even animator() inside a group has no fade to show: the
                          // view is hidden at +0.
                          t.window->setContentView(nullptr);
                          inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                                  [&] { t.box->animator().setHidden(true); });
                      },
                      kBoxAlpha,
                      {{0, std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A second change made while the first is in flight: animated, it starts from the value shown
// at that moment; not animated, it jumps and ends the transition.
struct MidFlightCase {
    const char* name;
    std::function<void(Tree&)> first;
    // Has to fall inside the first transition, or there would be nothing in flight to take over
    // from.
    CFTimeInterval secondAfter;
    std::function<void(Tree&)> second;
    Reader read;
    std::vector<Sample> samples; // after the second change
};

class MidFlightTest : public PresentationTest,
                      public ::testing::WithParamInterface<MidFlightCase> {};

TEST_P(MidFlightTest, StartsFromThePresentedValueOrJumps) {
    const MidFlightCase& c = GetParam();
    Tree tree = makeTree();
    c.first(tree);
    // Here the clock really has to move, because the second change takes its start from the run
    // loop's current time, not from an argument.
    NSRunLoop::mainRunLoop()->runForInterval(c.secondAfter);
    // Read back from the loop rather than summed again, so the samples count from the same moment
    // the second change saw.
    const CFTimeInterval second = NSRunLoop::mainRunLoop()->currentTime();
    c.second(tree);
    for (const Sample& sample : c.samples)
        expectReading(c.read(tree, second + sample.after), sample.expected,
                      std::string(c.name) + " at +" + std::to_string(sample.after));
    // Each table must end at the moment its second change is over: the full duration for an
    // animated one, 0 for a jump. An earlier last sample would make the check below fail, and an
    // empty list would leave back() without an element.
    const CFTimeInterval last = second + c.samples.back().after;
    EXPECT_FALSE(LayerRenderer::transitionsInFlight(*tree.content, last)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidFlightTest,
    ::testing::Values(
        // 1 -> 0 over 1 s, turned back at 0.75 shown: 0.75 -> 1 over the next second.
        MidFlightCase{"layerOpacityTurnedBack",
                      [](Tree& t) { inTransaction(1, [&] { t.layer->setOpacity(0); }); },
                      0.25,
                      [](Tree& t) { inTransaction(1, [&] { t.layer->setOpacity(1); }); },
                      kLayerOpacity,
                      {{0, QTransitionValue{0.75}},
                       {0.5, QTransitionValue{0.875}},
                       {1, QTransitionValue{1}}}},
        // Fading out, half gone, shown again: from half back to whole over the new group.
        MidFlightCase{"viewFadeTurnedBack",
                      [](Tree& t) {
                          // Linear over 0.3 s, so alpha is exactly 0.5 when the second change
                          // comes at 0.15 s.
                          inGroup(0.3, kCAMediaTimingFunctionLinear,
                                  [&] { t.box->animator().setHidden(true); });
                      },
                      0.15,
                      [](Tree& t) {
                          // The way back takes the new group's full 0.3 s, not the 0.15 s already
                          // spent: it covers 0.5 to 1, reading 0.75 at half time.
                          inGroup(0.3, kCAMediaTimingFunctionLinear,
                                  [&] { t.box->animator().setHidden(false); });
                      },
                      kBoxAlpha,
                      {{0, QTransitionValue{0.5}},
                       {0.15, QTransitionValue{0.75}},
                       {0.3, QTransitionValue{1}}}},
        MidFlightCase{"layerOpacitySetWithoutActions",
                      [](Tree& t) { inTransaction(1, [&] { t.layer->setOpacity(0); }); },
                      0.25,
                      [](Tree& t) { withoutActions([&] { t.layer->setOpacity(0.6f); }); },
                      kLayerOpacity,
                      {{0, QTransitionValue{0.6f}}}},
        MidFlightCase{"viewShownDirectly",
                      [](Tree& t) {
                          // The direct set that follows drops this fade half way: alpha is 1 at
                          // once, and the tree must report nothing in flight at that same moment.
                          inGroup(0.3, kCAMediaTimingFunctionLinear,
                                  [&] { t.box->animator().setHidden(true); });
                      },
                      0.15,
                      [](Tree& t) { t.box->setHidden(false); },
                      kBoxAlpha,
                      {{0, QTransitionValue{1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// In flight until exactly start + duration, for the three ways the panel animates; then the
// presentation is the model and the tree reports nothing left to draw.
TEST_F(PresentationTest, InFlightEndsExactlyAtStartPlusDuration) {
    struct Case {
        const char* name;
        std::function<void(Tree&)> change;
        CFTimeInterval duration;
        // Asks the object that was changed, a view or a layer, while the renderer's check walks
        // the whole tree from the content view. The test needs both to agree.
        std::function<bool(const Tree&, CFTimeInterval)> ownInFlight;
    };
    const Case cases[] = {
        {"group",
         [](Tree& t) {
             inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                     [&] { t.box->animator().setHidden(true); });
         },
         0.3, [](const Tree& t, CFTimeInterval time) { return t.box->transitionsInFlight(time); }},
        {"transaction",
         [](Tree& t) {
             inTransaction(0.15,
                           [&] { t.layer->setBackgroundColor(CGColorCreateGenericGray(0.5, 1)); });
         },
         0.15,
         [](const Tree& t, CFTimeInterval time) { return t.layer->transitionsInFlight(time); }},
        {"implicit", [](Tree& t) { t.layer->setShadowOpacity(0.5f); }, kQDefaultAnimationDuration,
         [](const Tree& t, CFTimeInterval time) { return t.layer->transitionsInFlight(time); }},
    };
    const auto loop = NSRunLoop::mainRunLoop();
    for (const Case& c : cases) {
        Tree tree = makeTree();
        // The clock runs on from case to case while the tree is new each time, so the start is
        // read here instead of assuming kStart.
        const CFTimeInterval start = loop->currentTime();
        c.change(tree);
        // Doubles near 1 lie about 2e-16 apart, so a nanosecond survives rounding and this moment
        // really is before the end.
        const CFTimeInterval lastNanosecond = start + c.duration - 1e-9;
        // The interval is half open: the start counts as in flight, start + duration does not.
        EXPECT_TRUE(c.ownInFlight(tree, start)) << c.name;
        EXPECT_TRUE(c.ownInFlight(tree, lastNanosecond)) << c.name;
        EXPECT_TRUE(LayerRenderer::transitionsInFlight(*tree.content, lastNanosecond)) << c.name;
        loop->runForInterval(c.duration);
        const CFTimeInterval end = loop->currentTime();
        EXPECT_FALSE(c.ownInFlight(tree, end)) << c.name;
        EXPECT_FALSE(LayerRenderer::transitionsInFlight(*tree.content, end)) << c.name;
        const auto box = tree.box->presentation(end);
        // With nullopt instead of a time, the view gives its model values. The comparisons below
        // are exact, since after the end the model value itself is expected, not an interpolation
        // that comes close to it.
        const auto model = tree.box->presentation(std::nullopt);
        EXPECT_EQ(box.hidden, model.hidden) << c.name;
        EXPECT_EQ(box.alphaValue, model.alphaValue) << c.name;
        const auto layer = tree.layer->presentation(end);
        EXPECT_EQ(layer.backgroundColor, tree.layer->backgroundColor()) << c.name;
        EXPECT_EQ(layer.shadowOpacity, tree.layer->shadowOpacity()) << c.name;
    }
}

// Only what is drawn counts: a transition inside a view that is presented hidden leaves a
// window nothing to draw, until the view shows again.
TEST_F(PresentationTest, TransitionsInHiddenSubtreesDoNotCount) {
    Tree tree = makeTree();
    tree.box->setHidden(true);
    tree.layer->setOpacity(0.5f);
    const CFTimeInterval now = NSRunLoop::mainRunLoop()->currentTime();
    // The layer's implicit transition has started although its view is hidden: the layer reports
    // its own state and does not look at what lies above it.
    EXPECT_TRUE(tree.layer->transitionsInFlight(now));
    EXPECT_FALSE(LayerRenderer::transitionsInFlight(*tree.content, now));
    // Set directly, so the box shows at once without a transition of its own. The clock has not
    // moved, so what counts now is the layer's transition, still at its start.
    tree.box->setHidden(false);
    EXPECT_TRUE(LayerRenderer::transitionsInFlight(*tree.content, now));
}

// Pixels: the box (red) over the white content, fading or changing colour.
struct FrameCase {
    const char* name;
    std::function<void(Tree&)> change;
    // At the box's centre (a sublayer's pixel when the sublayer covers it).
    std::vector<std::pair<CFTimeInterval, RGBA8>> samples;
    // What the final-state renderer must draw right after the change, whatever the samples show
    // part way.
    RGBA8 finalState;
};

class PresentedFrameTest : public PresentationTest,
                           public ::testing::WithParamInterface<FrameCase> {};

// One level for Cairo's 8-bit rounding of a blend.
void expectPixel(RGBA8 actual, RGBA8 expected, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, 1) << where;
    EXPECT_NEAR(actual.g, expected.g, 1) << where;
    EXPECT_NEAR(actual.b, expected.b, 1) << where;
    EXPECT_NEAR(actual.a, expected.a, 1) << where;
}

TEST_P(PresentedFrameTest, DrawsTheTransitionPartWayAndTheFinalStateStaysFinal) {
    const FrameCase& c = GetParam();
    Tree tree = makeTree();
    c.change(tree);
    for (const auto& [after, expected] : c.samples) {
        const auto frame =
            LayerRenderer::renderPresentationToBitmap(*tree.content, 1, kStart + after);
        expectPixel(frame.pixel(20, 20), expected,
                    std::string(c.name) + " at +" + std::to_string(after));
    }
    // The clock still stands at kStart, so an animated change has only just begun, yet this
    // renderer must already draw its end: white for the fading view, while the presentation at +0
    // is still red.
    expectPixel(LayerRenderer::renderViewToBitmap(*tree.content, 1).pixel(20, 20), c.finalState,
                std::string(c.name) + " final state");
}

constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kWhite{255, 255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentedFrameTest,
    ::testing::Values(
        FrameCase{"viewFadesOut",
                  [](Tree& t) {
                      // The pixel is covered by the red box and by its red sublayer. At half alpha
                      // the white shows through as 255 * 0.5, about 128, which holds if the view
                      // fades as one picture; fading the two separately would leave 255 * 0.25,
                      // about 64.
                      inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut,
                              [&] { t.box->animator().setHidden(true); });
                  },
                  {{0, kRed}, {0.15, RGBA8{255, 128, 128, 255}}, {0.3, kWhite}},
                  kWhite},
        FrameCase{"layerColourChanges",
                  [](Tree& t) {
                      // The sublayer covers the pixel, so the box behind it does not show. Half
                      // way from red to blue gives 128 in both channels.
                      inTransaction(0.15, [&] { t.layer->setBackgroundColor(rgba(0, 0, 1, 1)); });
                  },
                  {{0, kRed}, {0.075, RGBA8{128, 0, 128, 255}}, {0.15, RGBA8{0, 0, 255, 255}}},
                  RGBA8{0, 0, 255, 255}},
        FrameCase{"nonAnimatedChangeJumps",
                  [](Tree& t) { withoutActions([&] { t.layer->setHidden(true); }); },
                  {{0, kRed}},
                  kRed}),
    [](const auto& info) { return std::string(info.param.name); });

// Shadows, borders, text and gradients drawn at a moment when nothing is in flight (before any
// change, and once a change has ended) come out exactly as the final-state picture.
TEST_F(PresentationTest, WithNothingInFlightThePresentationIsTheFinalPicture) {
    Tree tree = makeTree();
    auto text = CATextLayer::layer();
    // Text and gradient are set up before they join the tree. A layer outside a window starts no
    // transition, and the first comparison requires that none is in flight.
    text->setFrame(CGRectMake(0, 0, 40, 12));
    text->setString("Aq");
    text->setFontSize(10);
    tree.box->layer()->addSublayer(text);
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(CGRectMake(0, 20, 40, 20));
    gradient->setColors({CGColorCreateGenericGray(0.2, 1), CGColorCreateGenericGray(0.8, 0.5)});
    tree.content->layer()->addSublayer(gradient);
    // This layer is already in the window, so without disabled actions these sets would start
    // implicit transitions and the first expectSame would stop at its ASSERT.
    withoutActions([&] {
        tree.layer->setShadowOpacity(0.7f);
        tree.layer->setBorderWidth(2);
        tree.layer->setCornerRadius(3);
    });

    // Compares the two renderers at the loop's present time, so it can be called again after the
    // clock has moved. The size checks come before the loop because the presented picture's bounds
    // are used to read both pictures.
    auto expectSame = [&](const char* when) {
        const CFTimeInterval now = NSRunLoop::mainRunLoop()->currentTime();
        ASSERT_FALSE(LayerRenderer::transitionsInFlight(*tree.content, now)) << when;
        const auto presented = LayerRenderer::renderPresentationToBitmap(*tree.content, 2, now);
        const auto finalState = LayerRenderer::renderViewToBitmap(*tree.content, 2);
        ASSERT_EQ(presented.width(), finalState.width());
        ASSERT_EQ(presented.height(), finalState.height());
        // Differing pixels are counted so that a mismatch gives one failure with its extent
        // instead of one for each pixel. No tolerance is allowed, unlike in expectPixel.
        int differing = 0;
        for (int y = 0; y < presented.height(); ++y)
            for (int x = 0; x < presented.width(); ++x)
                differing += presented.pixel(x, y) == finalState.pixel(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << when;
    };
    expectSame("before any change");
    // The layer is a sublayer and animates from plain setters; the box is a view and needs its
    // animator. Its final alpha of 0.6 makes the second comparison cover a partly transparent
    // subtree as well.
    inGroup(0.3, kCAMediaTimingFunctionEaseInEaseOut, [&] {
        tree.layer->setShadowColor(rgba(0, 0, 1, 1));
        tree.layer->setBorderColor(rgba(0, 1, 0, 1));
        tree.box->animator().setAlphaValue(0.6);
    });
    // Exactly the group's duration, which lands on the first moment that is no longer in flight.
    NSRunLoop::mainRunLoop()->runForInterval(0.3);
    expectSame("after the change");
}

} // namespace
