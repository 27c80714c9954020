// Values apply at once; each change is recorded with the transaction or animation group it was
// made in, so callers can check what would animate and how.

#include <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Selects both the object that is changed and the object whose log is read. The two differ for
// `viewAnimator`: the setter goes through the proxy, but the value and the record are read from
// the view itself.
enum class Target { sublayer, rootLayer, viewDirect, viewAnimator };

// One row of the table below. `wrap` runs the change inside some scope, and the fields from
// `context` on are what the log entry must then hold. Rows that expect no animation also expect a
// duration of 0 and an empty timing name.
struct Scenario {
    const char* name;
    Target target;
    std::function<void(const std::function<void()>& change)> wrap;
    ChangeContext context;
    bool animated;
    CFTimeInterval duration;
    const char* timing;
    bool actionsDisabled;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is shown by name instead of
// as raw bytes. It has to stay in the same namespace as `Scenario`.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

// Sets just what the caller asks for. With `disable` false or `duration` empty the setter is not
// called at all, so the transaction keeps what it inherits from the scope around it; the nested
// rows depend on that.
void inTransaction(bool disable, std::optional<CFTimeInterval> duration,
                   const std::function<void()>& change) {
    CATransaction::begin();
    if (disable)
        CATransaction::setDisableActions(true);
    if (duration)
        CATransaction::setAnimationDuration(*duration);
    change();
    CATransaction::commit();
}

// Duration and timing are set before `change` runs because a record takes the settings in force at
// the moment of the change. The lambdas capture by reference, so the group body has to run before
// this function returns.
void inGroup(const std::function<void()>& change) {
    NSAnimationContext::runAnimationGroup([&](NSAnimationContext& context) {
        context.setDuration(0.3);
        context.setTimingFunction(
            CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
        change();
    });
}

const auto kOutside = [](const std::function<void()>& change) { change(); };

class ChangeLogTest : public ::testing::TestWithParam<Scenario> {};

// Makes one change inside the row's scope and inspects it after that scope has closed, so the
// entry must carry its own copy of the settings. The lookup is by property name, which keeps
// entries from setting up the tree out of the way.
TEST_P(ChangeLogTest, RecordsTheContextOfEachChange) {
    const auto& s = GetParam();
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 40));
    view->setWantsLayer(true);
    auto sublayer = CALayer::layer();
    view->layer()->addSublayer(sublayer);

    const char* property = "hidden";
    // Both are filled in per target and called after the switch. They capture locals by reference,
    // which works because they never outlive this function.
    std::function<bool()> applied;
    std::function<std::optional<PropertyChange>()> recorded;
    // A view's root layer and a layer added by hand are separate cases: outside any scope the
    // table expects the sublayer to animate for 0.25 s and the root layer not to animate.
    switch (s.target) {
    case Target::sublayer:
        s.wrap([&] { sublayer->setHidden(true); });
        applied = [&] { return sublayer->hidden(); };
        recorded = [&] { return sublayer->lastChange(property); };
        break;
    case Target::rootLayer:
        s.wrap([&] { view->layer()->setHidden(true); });
        applied = [&] { return view->layer()->hidden(); };
        recorded = [&] { return view->layer()->lastChange(property); };
        break;
    case Target::viewDirect:
        s.wrap([&] { view->setHidden(true); });
        applied = [&] { return view->hidden(); };
        recorded = [&] { return view->lastChange(property); };
        break;
    case Target::viewAnimator:
        s.wrap([&] { view->animator().setHidden(true); });
        applied = [&] { return view->hidden(); };
        recorded = [&] { return view->lastChange(property); };
        break;
    }
    // The new value must be readable at once, even in rows that expect an animation of 0.3 s.
    EXPECT_TRUE(applied());
    const auto change = recorded();
    // Stops the test here when there is no record, since the lines below dereference it.
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->context, s.context);
    EXPECT_EQ(change->animated, s.animated);
    // Exact comparison of floating-point values works because the same literal, such as 0.15, is
    // set and expected, with no arithmetic in between.
    EXPECT_EQ(change->duration, s.duration);
    EXPECT_EQ(change->timingFunction, s.timing);
    EXPECT_EQ(change->actionsDisabled, s.actionsDisabled);
    EXPECT_EQ(change->throughAnimator, s.target == Target::viewAnimator);
}

// The context names the innermost scope, while settings can come from further out. In
// `transactionInsideGroup` the inner transaction sets nothing, so the record says `transaction`
// but has the group's 0.3 s and ease-in-ease-out timing.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ChangeLogTest,
    ::testing::Values(
        Scenario{"sublayerOutside", Target::sublayer, kOutside, ChangeContext::none, true, 0.25,
                 kCAMediaTimingFunctionDefault, false},
        Scenario{"rootLayerOutside", Target::rootLayer, kOutside, ChangeContext::none, false, 0, "",
                 false},
        Scenario{"sublayerActionsDisabled", Target::sublayer,
                 [](const auto& c) { inTransaction(true, std::nullopt, c); },
                 ChangeContext::transaction, false, 0, "", true},
        Scenario{"sublayerTransactionDuration", Target::sublayer,
                 [](const auto& c) { inTransaction(false, 0.15, c); }, ChangeContext::transaction,
                 true, 0.15, kCAMediaTimingFunctionDefault, false},
        Scenario{"nestedInheritsDisabledActions", Target::sublayer,
                 [](const auto& c) {
                     // The inner transaction does not mention actions, so the outer one's
                     // disabling must reach through it and suppress the animation.
                     inTransaction(true, std::nullopt,
                                   [&] { inTransaction(false, std::nullopt, c); });
                 },
                 ChangeContext::transaction, false, 0, "", true},
        Scenario{"sublayerInGroup", Target::sublayer, inGroup, ChangeContext::animationGroup, true,
                 0.3, kCAMediaTimingFunctionEaseInEaseOut, false},
        Scenario{"rootLayerInGroup", Target::rootLayer, inGroup, ChangeContext::animationGroup,
                 false, 0, "", false},
        Scenario{"viewDirectInGroup", Target::viewDirect, inGroup, ChangeContext::animationGroup,
                 false, 0, "", false},
        Scenario{"viewAnimatorInGroup", Target::viewAnimator, inGroup,
                 ChangeContext::animationGroup, true, 0.3, kCAMediaTimingFunctionEaseInEaseOut,
                 false},
        Scenario{"viewAnimatorOutside", Target::viewAnimator, kOutside, ChangeContext::none, true,
                 0.25, kCAMediaTimingFunctionDefault, false},
        Scenario{"transactionInsideGroup", Target::sublayer,
                 [](const auto& c) { inGroup([&] { inTransaction(false, std::nullopt, c); }); },
                 ChangeContext::transaction, true, 0.3, kCAMediaTimingFunctionEaseInEaseOut,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the log's lifetime rules: scopes end with their group, clearing empties the log, and its
// size is bounded.
TEST(ChangeLog, ScopesCloseAndTheLogCanBeCleared) {
    auto layer = CALayer::layer();
    // There is no matching commit, so the end of the group has to close the transaction too. If it
    // stayed open, the opacity changes below would be recorded with a context other than `none`.
    inGroup([&] { CATransaction::begin(); }); // a transaction left open inside the group
    EXPECT_EQ(NSAnimationContext::currentContext(), nullptr);
    layer->setOpacity(0.5f);
    layer->setOpacity(0.25f);
    EXPECT_EQ(layer->lastChange("opacity")->context, ChangeContext::none);
    EXPECT_EQ(layer->changeLog().size(), 2u);
    layer->clearChangeLog();
    EXPECT_TRUE(layer->changeLog().empty());
    EXPECT_FALSE(layer->lastChange("opacity").has_value());
    // Setting the same value again still adds an entry. From an empty log, `kCapacity` + 10 calls
    // must leave exactly `kCapacity` entries.
    for (std::size_t i = 0; i < PropertyChangeLog::kCapacity + 10; ++i)
        layer->setOpacity(0.5f);
    EXPECT_EQ(layer->changeLog().size(), PropertyChangeLog::kCapacity);
}

// Whatever can change how a tree looks moves the display change count; reading does not.
struct DisplayChange {
    const char* name;
    // Receives the view and a sublayer already attached to its root layer, so a change can act on
    // either one.
    std::function<void(NSView& view, CALayer& sublayer)> change;
};

void PrintTo(const DisplayChange& c, std::ostream* os) {
    *os << c.name;
}

class DisplayChangeCountTest : public ::testing::TestWithParam<DisplayChange> {};

// Checks that the count grows, not by how much, because one change may move it by more than one
// step.
TEST_P(DisplayChangeCountTest, MovesOnEveryChange) {
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 40));
    view->setWantsLayer(true);
    auto sublayer = CALayer::layer();
    view->layer()->addSublayer(sublayer);
    // Taken after the tree is built, so that building it cannot satisfy the check.
    const std::uint64_t before = QDisplayChangeCount();
    GetParam().change(*view, *sublayer);
    EXPECT_GT(QDisplayChangeCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DisplayChangeCountTest,
    ::testing::Values(
        DisplayChange{"layerProperty", [](NSView&, CALayer& l) { l.setOpacity(0.5f); }},
        DisplayChange{"textString",
                      [](NSView&, CALayer& l) {
                          auto text = CATextLayer::layer();
                          l.addSublayer(text);
                          text->setString("1.0 Hz");
                      }},
        DisplayChange{"sublayerAdded",
                      [](NSView&, CALayer& l) { l.addSublayer(CALayer::layer()); }},
        DisplayChange{"sublayerRemoved", [](NSView&, CALayer& l) { l.removeFromSuperlayer(); }},
        DisplayChange{"viewHidden", [](NSView& v, CALayer&) { v.setHidden(true); }},
        DisplayChange{"viewHiddenThroughAnimator",
                      [](NSView& v, CALayer&) { v.animator().setHidden(true); }},
        DisplayChange{"subviewAdded",
                      [](NSView& v, CALayer&) {
                          v.addSubview(
                              NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 10, 10)));
                      }},
        DisplayChange{"subviewRemoved",
                      [](NSView& v, CALayer&) {
                          auto child =
                              NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 10, 10));
                          v.addSubview(child);
                          // Adding the child already moves the count past the outer baseline, so
                          // the removal needs a baseline of its own.
                          const std::uint64_t added = QDisplayChangeCount();
                          child->removeFromSuperview();
                          EXPECT_GT(QDisplayChangeCount(), added);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the test above: reading properties and the change log must leave the count
// exactly where it was.
TEST(DisplayChangeCount, StandsStillWhileNothingChanges) {
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 40));
    view->setWantsLayer(true);
    const std::uint64_t before = QDisplayChangeCount();
    EXPECT_FALSE(view->hidden());
    EXPECT_EQ(view->layer()->opacity(), 1.0f);
    (void)view->layer()->changeLog();
    EXPECT_EQ(QDisplayChangeCount(), before);
}

} // namespace
