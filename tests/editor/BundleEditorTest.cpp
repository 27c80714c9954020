// The editor as a host sees it: the built bundle registered and its effect opened through the
// public C API, the view factory found through the effect's Cocoa view property and the class
// registry, and the user's gestures sent through a window's event routing.

#include "MainLoop.h"
#include "ObserverCount.h"
#include "ScriptedUnit.h"
#include "ViewLookup.h"
#include "editor/QuavelleView.h"
#include "host/EditorControls.h"
#include "host/PluginEditor.h"
#include "tests/au/BundleComponent.h"
#include "tests/au/EffectHost.h"
#include "tests/au/TestSignal.h"

#include <AppKit/AUCocoaUIBase.h>
#include <Foundation/NSBundle.h>
#include <Foundation/ObjCClass.h>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace Quavelle::Test {
namespace {

// Tests run against a loaded bundle, with the main loop advanced by hand. Each test opens a view,
// either in a host-side editor or straight from the bundle's factory, then changes a value on one
// side and checks the other. Gestures reach the unit at once, while changes made on the unit's
// side reach the panel at the next tick(), so the calls to tick() are part of what is tested. The
// polling tests replace the real effect with a scripted unit that counts reads, and use the main
// loop's timer count to see when polling ends.
constexpr double kSampleRate = 48000;
constexpr std::size_t kBlock = 512;

// The format is set before initialize(). A failed step is recorded but does not stop the caller,
// because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<EffectHost> openEffect() {
    auto effect = std::make_unique<EffectHost>(bundleComponent());
    EXPECT_EQ(effect->openStatus(), noErr);
    EXPECT_EQ(effect->setFormat(kSampleRate, 2, 2), noErr);
    EXPECT_EQ(effect->initialize(), noErr);
    return effect;
}

// The factory class as a host finds it once the bundle is loaded; null unless the class that
// answers to the name is the one from the effect's bundle.
std::shared_ptr<AUCocoaUIBase> bundleFactory() {
    // Runs before the lookup by name, which can find the class only once the bundle's code is
    // loaded and registered.
    if (!bundleComponent())
        return nullptr;
    const Class factoryClass = NSClassFromString("QuavelleCocoaViewFactory");
    if (!factoryClass)
        return nullptr;
    const std::shared_ptr<NSObject> object = factoryClass->create();
    // typeid of the dereferenced object gives its dynamic class, so the bundle found is the one
    // that defines the concrete factory, not the one that defines NSObject.
    const auto bundle = NSBundle::bundleForClass(typeid(*object));
    if (!bundle || bundle->bundlePath() != bundlePath())
        return nullptr;
    return std::dynamic_pointer_cast<AUCocoaUIBase>(object);
}

// Null when the view is of another class. The result shares ownership, so a panel kept in a
// variable keeps its view alive.
std::shared_ptr<QuavelleView> panelOf(const std::shared_ptr<NSView>& view) {
    return std::dynamic_pointer_cast<QuavelleView>(view);
}

// The unit's bypass property as a host reads it; 2 when the read fails.
UInt32 bypassOf(const EffectHost& effect) {
    UInt32 value = 2;
    UInt32 size = sizeof(value);
    if (AudioUnitGetProperty(effect.unit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global,
                             0, &value, &size) != noErr)
        return 2;
    return value;
}

// The pedal's LED as the panel shows it: lit unless the unlit picture lies over it.
bool ledLit(const QuavelleView& panel) {
    return panel.bypassLedLayer()->hidden();
}

class BundleEditorTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // registered component.
        ASSERT_NE(bundleComponent(), nullptr) << "the built bundle does not register";
    }

    // Basic mode shows the pedal image, the large knobs and the footswitch; advanced mode the
    // title, version and small knobs. Seen through the view and layer trees only.
    static void expectMode(const NSView& view, bool advanced) {
        const auto& layers = view.layer()->sublayers();
        ASSERT_EQ(layers.size(), 5u);
        EXPECT_EQ(layers[2]->hidden(), advanced) << "pedal image";
        EXPECT_EQ(layers[3]->hidden(), !advanced) << "title";
        EXPECT_EQ(layers[4]->hidden(), !advanced) << "version";
        const auto& subviews = view.subviews();
        ASSERT_EQ(subviews.size(), 11u);
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_EQ(subviews[i]->hidden(), i < 3 ? advanced : !advanced) << "knob " << i;
        const auto toggle = std::dynamic_pointer_cast<SSButton>(subviews[9]);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isOn(), advanced);
        const auto footswitch = std::dynamic_pointer_cast<SSFootswitch>(subviews[10]);
        ASSERT_NE(footswitch, nullptr);
        EXPECT_EQ(footswitch->hidden(), advanced);
    }
};

TEST_F(BundleEditorTest, TheHostFindsTheFactoryThroughTheCocoaViewProperty) {
    const auto effect = openEffect();
    Host::PluginEditor editor(effect->unit(), NSMakeSize(800, 600));
    EXPECT_EQ(editor.factoryDescription(), "Quavelle View Factory");
    EXPECT_EQ(editor.view()->className(), "QuavelleView");
    EXPECT_EQ(editor.view()->frame(), NSMakeRect(0, 0, 400, 640));
    ASSERT_NE(panelOf(editor.view()), nullptr);

    const auto factory = bundleFactory();
    ASSERT_NE(factory, nullptr) << "the registered factory class is not the bundle's";
    // Asked twice, since the answers must not change between calls.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(factory->interfaceVersion(), 0u);
        EXPECT_EQ(std::dynamic_pointer_cast<NSObject>(factory)->description(),
                  "Quavelle View Factory");
    }
    // The preferred size has no influence: an empty, a larger and an exactly matching one all give
    // 400 by 640.
    for (const NSSize preferred : {NSMakeSize(0, 0), NSMakeSize(800, 600), NSMakeSize(400, 640)})
        EXPECT_EQ(factory->uiViewForAudioUnit(effect->unit(), preferred)->frame(),
                  NSMakeRect(0, 0, 400, 640));
}

TEST_F(BundleEditorTest, AHostChangeOfMixReachesNodeThreeAndTheMixKnobWithinOnePollOnce) {
    const auto effect = openEffect();
    Host::PluginEditor editor(effect->unit(), NSMakeSize(400, 640));
    const auto panel = panelOf(editor.view());
    ASSERT_NE(panel, nullptr);
    const auto tree = panel->parameterTree();
    ASSERT_NE(tree, nullptr);
    // Attached before the change, so the counts below include the first notification.
    ObserverCount observed(tree);

    ASSERT_EQ(effect->setParameter(3, 0.8f), noErr);
    tick();
    EXPECT_EQ(tree->parameterWithAddress(3)->value(), 0.8f);
    EXPECT_EQ(panel->mixKnob()->value(), 0.8f);
    EXPECT_EQ(textsOf(*panel->mixKnob()).back(), "0.80");

    // Five more polls with the value unchanged must notify nobody: one call for address 3, and one
    // in total.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(observed.calls[3], 1);
    EXPECT_EQ(observed.total(), 1);
}

TEST_F(BundleEditorTest, DraggingTheLargeDepthKnobReachesTheUnitAndTheNextRender) {
    // Three instances with the same history except for the depth: one driven by the editor,
    // one by the host API, one left alone.
    const auto dragged = openEffect();
    const auto automated = openEffect();
    const auto untouched = openEffect();
    const Channels input = testSignal(2, 2 * kBlock);
    Channels first[3], second[3];
    EffectHost* effects[3] = {dragged.get(), automated.get(), untouched.get()};
    // A first block at equal settings gives the three instances the same internal state before the
    // depth changes.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(effects[i]->render(framesOf(input, 0, kBlock), first[i]), noErr);

    Host::PluginEditor editor(dragged->unit(), NSMakeSize(400, 640));
    const auto panel = panelOf(editor.view());
    ASSERT_NE(panel, nullptr);
    const Host::EditorControls controls(*editor.view());
    // 60 points up: three tenths of the range, from 0.5, in drag steps that each round to
    // float; twelve roundings stay well inside 1e-6.
    editor.drag(Host::EditorControls::centreInWindow(controls.knob("large-depth")), 60);
    const float depth = panel->largeDepthKnob()->value();
    EXPECT_NEAR(depth, 0.8, 1e-6);
    // Read before any tick(): the drag itself writes the unit. The small depth knob follows at the
    // poll below.
    EXPECT_EQ(dragged->parameter(1), depth);
    tick();
    EXPECT_EQ(panel->depthKnob()->value(), depth);

    // Takes the exact float the drag produced, not 0.8, as a last-bit difference could break the
    // bitwise comparison.
    ASSERT_EQ(automated->setParameter(1, depth), noErr);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(effects[i]->render(framesOf(input, kBlock, kBlock), second[i]), noErr);
    // Same code, same input, same values: bit for bit the same.
    EXPECT_EQ(second[0], second[1]);
    // Shows that depth is audible in this block; without it, the equality above would also hold if
    // depth were ignored.
    EXPECT_NE(second[0], second[2]);
}

// A drag far past the knob's end sends no more moves once the knob is there: 10000 points from
// 0.5 take 20 moves of 5 points to reach 1, not 2000.
TEST_F(BundleEditorTest, ADragStopsMovingOnceItIsSettled) {
    const auto effect = openEffect();
    Host::PluginEditor editor(effect->unit(), NSMakeSize(400, 640));
    const auto panel = panelOf(editor.view());
    ASSERT_NE(panel, nullptr);
    const Host::EditorControls controls(*editor.view());
    int asked = 0;
    editor.drag(Host::EditorControls::centreInWindow(controls.knob("large-depth")), 10000, [&] {
        ++asked;
        return panel->largeDepthKnob()->value() >= 1.0f;
    });
    EXPECT_EQ(panel->largeDepthKnob()->value(), 1.0f);
    EXPECT_EQ(effect->parameter(1), 1.0f);
    EXPECT_LE(asked, 22);
}

TEST_F(BundleEditorTest, ToggleClicksShowTheLayoutsAndWriteTheAdvancedParameter) {
    const auto effect = openEffect();
    Host::PluginEditor editor(effect->unit(), NSMakeSize(400, 640));
    const Host::EditorControls controls(*editor.view());
    // Computed once and used for both clicks, so the toggle must stay in place when the layout
    // changes.
    const NSPoint toggle = Host::EditorControls::centreInWindow(controls.toggle());
    expectMode(*editor.view(), false);

    editor.click(toggle);
    expectMode(*editor.view(), true);
    EXPECT_EQ(effect->parameter(6), 1.0f);

    editor.click(toggle);
    expectMode(*editor.view(), false);
    EXPECT_EQ(effect->parameter(6), 0.0f);
}

TEST_F(BundleEditorTest, AnEditorOpenedWithAdvancedOnStartsInBasicMode) {
    const auto effect = openEffect();
    ASSERT_EQ(effect->setParameter(6, 1.0f), noErr);
    Host::PluginEditor editor(effect->unit(), NSMakeSize(400, 640));
    expectMode(*editor.view(), false);
    // A poll that reads 1 for parameter 6 must not switch the layout either.
    tick();
    expectMode(*editor.view(), false);

    const Host::EditorControls controls(*editor.view());
    // The click turns the panel's own state from off to on, so it writes 1 again instead of
    // flipping the stored 1 to 0.
    editor.click(Host::EditorControls::centreInWindow(controls.toggle()));
    expectMode(*editor.view(), true);
    EXPECT_EQ(effect->parameter(6), 1.0f);
}

TEST_F(BundleEditorTest, TheFootswitchBypassesTheUnitThroughItsPropertyAndTheLedShowsIt) {
    const auto effect = openEffect();
    Host::PluginEditor editor(effect->unit(), NSMakeSize(400, 640));
    const auto panel = panelOf(editor.view());
    ASSERT_NE(panel, nullptr);
    const NSPoint footswitch = Host::EditorControls::centreInWindow(*panel->bypassSwitch());
    // Over the artwork's footswitch, which sits 190 points up the panel's middle.
    EXPECT_EQ(footswitch, NSMakePoint(200, 190));
    EXPECT_TRUE(ledLit(*panel));

    editor.click(footswitch);
    EXPECT_EQ(bypassOf(*effect), 1u);
    EXPECT_FALSE(ledLit(*panel));
    // The poll reads back what the switch wrote and changes nothing.
    tick();
    EXPECT_FALSE(ledLit(*panel));
    EXPECT_TRUE(panel->bypassSwitch()->isOn());

    editor.click(footswitch);
    EXPECT_EQ(bypassOf(*effect), 0u);
    EXPECT_TRUE(ledLit(*panel));
    // Bypass did not touch a parameter.
    EXPECT_EQ(effect->parameter(6), 0.0f);
}

TEST_F(BundleEditorTest, ABypassSetByTheHostReachesTheLedWithinOnePoll) {
    const auto effect = openEffect();
    ASSERT_EQ(effect->setGlobalProperty(kAudioUnitProperty_BypassEffect, 1), noErr);
    Host::PluginEditor editor(effect->unit(), NSMakeSize(400, 640));
    const auto panel = panelOf(editor.view());
    ASSERT_NE(panel, nullptr);
    // Opened on a bypassed unit, the LED is dark from the start.
    EXPECT_FALSE(ledLit(*panel));

    ASSERT_EQ(effect->setGlobalProperty(kAudioUnitProperty_BypassEffect, 0), noErr);
    tick();
    EXPECT_TRUE(ledLit(*panel));
    EXPECT_FALSE(panel->bypassSwitch()->isOn());
    ASSERT_EQ(effect->setGlobalProperty(kAudioUnitProperty_BypassEffect, 1), noErr);
    tick();
    EXPECT_FALSE(ledLit(*panel));
    // What the poll copied is not written back: the host's value stands.
    EXPECT_EQ(bypassOf(*effect), 1u);
}

TEST_F(BundleEditorTest, InAdvancedModeTheFootswitchTakesNoClick) {
    const auto effect = openEffect();
    Host::PluginEditor editor(effect->unit(), NSMakeSize(400, 640));
    const auto panel = panelOf(editor.view());
    ASSERT_NE(panel, nullptr);
    const NSPoint footswitch = Host::EditorControls::centreInWindow(*panel->bypassSwitch());
    const Host::EditorControls controls(*editor.view());
    editor.click(Host::EditorControls::centreInWindow(controls.toggle()));
    ASSERT_TRUE(panel->showAdvanced());

    editor.click(footswitch);
    EXPECT_EQ(bypassOf(*effect), 0u);
    EXPECT_FALSE(panel->bypassSwitch()->isOn());
}

TEST_F(BundleEditorTest, WithoutAUnitTheKnobsShowTheFallbacksAndPollingStopsItself) {
    const auto factory = bundleFactory();
    ASSERT_NE(factory, nullptr);
    const std::size_t timersBefore = mainLoop().timerCount();
    const auto panel = panelOf(factory->uiViewForAudioUnit(nullptr, NSMakeSize(400, 640)));
    ASSERT_NE(panel, nullptr);
    // Even without a unit, the new view starts one timer.
    EXPECT_EQ(mainLoop().timerCount(), timersBefore + 1);

    const float expected[] = {1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f};
    const auto knobs = knobsOf(*panel);
    for (std::size_t i = 0; i < knobs.size(); ++i)
        EXPECT_EQ(knobs[i]->value(), expected[i]) << i;
    tick();
    // The panel is still held here, so the timer ended by itself at its first poll and not through
    // the view's release.
    EXPECT_EQ(mainLoop().timerCount(), timersBefore);
}

class PollingTest : public BundleEditorTest {
protected:
    // Reads of the unit made by one poll interval of the main loop.
    int readsInOneTick() {
        const int before = unit_.state().getCalls;
        tick();
        return unit_.state().getCalls - before;
    }

    std::shared_ptr<NSView> openView() {
        const auto factory = bundleFactory();
        return factory ? factory->uiViewForAudioUnit(unit_.unit(), NSMakeSize(400, 640)) : nullptr;
    }

    // A fixture member outlives the views held in a test body's locals, so no view is left polling
    // a destroyed unit.
    ScriptedUnit unit_;
};

TEST_F(PollingTest, ReleasingTheViewStopsItsPolling) {
    const std::size_t timersBefore = mainLoop().timerCount();
    auto view = openView();
    ASSERT_NE(view, nullptr);
    // One view makes seven reads per poll; the second call shows that the polling repeats.
    EXPECT_EQ(readsInOneTick(), 7);
    EXPECT_EQ(readsInOneTick(), 7);
    view.reset();
    // Checked without a tick: releasing the last reference must remove the timer at once, which
    // also shows that the timer does not keep the view alive.
    EXPECT_EQ(mainLoop().timerCount(), timersBefore);
    EXPECT_EQ(readsInOneTick(), 0);
}

TEST_F(PollingTest, TwoViewsOnOneUnitPollIndependently) {
    auto first = openView();
    const auto second = openView();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The panel pointer is a temporary and the tree is kept alone, so first.reset() below can
    // still release the view.
    const auto firstTree = panelOf(first)->parameterTree();
    const auto secondTree = panelOf(second)->parameterTree();
    EXPECT_NE(firstTree, secondTree);
    EXPECT_EQ(readsInOneTick(), 14);

    // Written straight into the scripted state, so each view has to find the change by its own
    // poll.
    unit_.state().values[4] = 0.9f;
    tick();
    EXPECT_EQ(firstTree->parameterWithAddress(4)->value(), 0.9f);
    EXPECT_EQ(secondTree->parameterWithAddress(4)->value(), 0.9f);

    first.reset();
    // Down from 14 to 7: releasing one view leaves the other's polling running.
    EXPECT_EQ(readsInOneTick(), 7);
    unit_.state().values[4] = 0.1f;
    tick();
    EXPECT_EQ(secondTree->parameterWithAddress(4)->value(), 0.1f);
    EXPECT_EQ(panelOf(second)->spreadKnob()->value(), 0.1f);
}

} // namespace
} // namespace Quavelle::Test
