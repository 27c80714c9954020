/*
 * Checks how AUv2ParameterBridge keeps a parameter tree in step with an audio unit. Values come in
 * from the unit when the bridge is made and again at each poll of its timer, and go out when a
 * control sets a node. The tests use a real effect for the round trip and a ScriptedUnit where
 * reads must fail or calls be counted. Time moves only through tick(), so a change made in the
 * unit shows in the tree after the next tick and not before.
 */
#include "MainLoop.h"
#include "ObserverCount.h"
#include "ScriptedUnit.h"
#include "editor/AUv2ParameterBridge.h"
#include "tests/au/BundleComponent.h"
#include "tests/au/EffectHost.h"

#include <Foundation/NSRunLoop.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quavelle::Test {
namespace {

// A null unit is allowed; the bridge then holds its fallback values.
std::shared_ptr<AUv2ParameterBridge> makeBridge(AudioUnit unit) {
    return NSObject::alloc<AUv2ParameterBridge>()->initWithAudioUnit(unit);
}

struct TreeRow {
    const char* keyPath;
    const char* name;
    AUValue min;
    AUValue max;
    AudioUnitParameterUnit unit;
    AudioUnitParameterOptions flags;
};

// Indexed by address.
const TreeRow kExpectedTree[] = {
    {"main.rate", "Rate", 0.1f, 10.0f, kAudioUnitParameterUnit_Hertz, 0xC0800000},
    {"main.depth", "Depth", 0.0f, 1.0f, kAudioUnitParameterUnit_Generic, 0xC0800000},
    {"main.random", "Random", 0.0f, 1.0f, kAudioUnitParameterUnit_Generic, 0xC0800000},
    {"advanced.mix", "Mix", 0.0f, 1.0f, kAudioUnitParameterUnit_Generic, 0xC0000000},
    {"advanced.spread", "Spread", 0.0f, 1.0f, kAudioUnitParameterUnit_Generic, 0xC0000000},
    {"advanced.feedback", "Feedback", 0.0f, 0.5f, kAudioUnitParameterUnit_Generic, 0xC0000000},
    {"advanced.advanced", "Advanced", 0.0f, 1.0f, kAudioUnitParameterUnit_Boolean, 0xC0800000},
};

// Indexed by address like kExpectedTree. These are also the defaults of a fresh effect, so a
// failed read and an untouched parameter look the same.
const std::array<AUValue, 7> kFallbackValues{1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};

// Lists the nodes' values in the order of allParameters(), which the first test below shows to be
// address order.
std::vector<AUValue> nodeValues(const AUParameterTree& tree) {
    std::vector<AUValue> values;
    for (const auto& parameter : tree.allParameters())
        values.push_back(parameter->value());
    return values;
}

class ParameterBridgeTest : public MainLoopTest {};

TEST_F(ParameterBridgeTest, TreeMirrorsTheParameterTableInAddressOrder) {
    const auto bridge = makeBridge(nullptr);
    const auto tree = bridge->parameterTree();
    ASSERT_NE(tree, nullptr);

    // The sizes and casts are asserted, not just expected, because the lines below index and
    // dereference the results.
    ASSERT_EQ(tree->children().size(), 2u);
    const auto mainGroup = std::dynamic_pointer_cast<AUParameterGroup>(tree->children()[0]);
    const auto advancedGroup = std::dynamic_pointer_cast<AUParameterGroup>(tree->children()[1]);
    ASSERT_NE(mainGroup, nullptr);
    ASSERT_NE(advancedGroup, nullptr);
    EXPECT_EQ(mainGroup->identifier(), "main");
    EXPECT_EQ(mainGroup->displayName(), "Main");
    EXPECT_EQ(mainGroup->children().size(), 3u);
    EXPECT_EQ(advancedGroup->identifier(), "advanced");
    EXPECT_EQ(advancedGroup->displayName(), "Advanced");
    EXPECT_EQ(advancedGroup->children().size(), 4u);

    const auto parameters = tree->allParameters();
    ASSERT_EQ(parameters.size(), std::size(kExpectedTree));
    // The index serves as the expected address, so this checks the order of the list along with
    // its contents.
    for (std::size_t address = 0; address < parameters.size(); ++address) {
        const TreeRow& row = kExpectedTree[address];
        const AUParameter& parameter = *parameters[address];
        SCOPED_TRACE(row.keyPath);
        EXPECT_EQ(parameter.address(), address);
        EXPECT_EQ(parameter.keyPath(), row.keyPath);
        EXPECT_EQ(parameter.displayName(), row.name);
        EXPECT_EQ(parameter.minValue(), row.min);
        EXPECT_EQ(parameter.maxValue(), row.max);
        EXPECT_EQ(parameter.unit(), row.unit);
        EXPECT_EQ(parameter.flags(), row.flags);
        EXPECT_FALSE(parameter.unitName().has_value());
        EXPECT_TRUE(parameter.valueStrings().empty());
        EXPECT_TRUE(parameter.dependentParameters().empty());
        // Lookup by address must give the same node object as the list, not an equal copy.
        EXPECT_EQ(tree->parameterWithAddress(address).get(), parameters[address].get());
    }
}

TEST_F(ParameterBridgeTest, StartsFromTheUnitsValuesWithoutWritingThemBack) {
    ScriptedUnit scripted;
    // Set before the bridge is made, since it reads its starting values during initialisation.
    // They differ from the fallbacks, so a read that was left out would show.
    scripted.state().values = {2.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 1.0f};
    const auto bridge = makeBridge(scripted.unit());
    EXPECT_EQ(nodeValues(*bridge->parameterTree()),
              (std::vector<AUValue>{2.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 1.0f}));
    EXPECT_EQ(scripted.state().setCalls, 0);
    // Making the bridge does not start polling; that takes startSync().
    EXPECT_EQ(bridge->syncTimer(), nullptr);
}

TEST_F(ParameterBridgeTest, AFreshEffectGivesItsDefaults) {
    ASSERT_NE(bundleComponent(), nullptr);
    EffectHost effect(bundleComponent());
    ASSERT_EQ(effect.openStatus(), noErr);
    const auto bridge = makeBridge(effect.unit());
    EXPECT_EQ(nodeValues(*bridge->parameterTree()),
              std::vector<AUValue>(kFallbackValues.begin(), kFallbackValues.end()));
}

TEST_F(ParameterBridgeTest, AFailedReadLeavesTheFallbackValue) {
    ScriptedUnit scripted;
    scripted.state().values = {2.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 1.0f};
    // Addresses 0 and 5 refuse to be read, so those nodes keep 1.0 and 0.0 instead of taking 2.5
    // and 0.25.
    scripted.state().failingReads.set(0).set(5);
    const auto bridge = makeBridge(scripted.unit());
    EXPECT_EQ(nodeValues(*bridge->parameterTree()),
              (std::vector<AUValue>{1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 1.0f}));
}

TEST_F(ParameterBridgeTest, WithoutAUnitTheTreeHoldsTheFallbacksAndTheTimerStopsItself) {
    const auto bridge = makeBridge(nullptr);
    const auto tree = bridge->parameterTree();
    EXPECT_EQ(nodeValues(*tree),
              std::vector<AUValue>(kFallbackValues.begin(), kFallbackValues.end()));

    // A control's change stays in the tree, and reads answer the node's own value.
    const auto mix = tree->parameterWithAddress(3);
    mix->setValue(0.7f);
    EXPECT_EQ(mix->value(), 0.7f);
    EXPECT_EQ(tree->implementorValueProvider()(mix.get()), 0.7f);

    // The main run loop is shared by the whole process, so timers are counted relative to what is
    // already there.
    const std::size_t timersBefore = mainLoop().timerCount();
    bridge->startSync();
    const auto timer = bridge->syncTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(timer->timeInterval(), 0.05);
    EXPECT_TRUE(timer->repeats());
    EXPECT_EQ(mainLoop().timerCount(), timersBefore + 1);

    // The first poll finds no unit and ends the timer, which also removes it from the run loop.
    tick();
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(mainLoop().timerCount(), timersBefore);
}

TEST_F(ParameterBridgeTest, AHostChangeReachesTheNodeAtTheNextTickAndIsReportedOnce) {
    ASSERT_NE(bundleComponent(), nullptr);
    EffectHost effect(bundleComponent());
    ASSERT_EQ(effect.openStatus(), noErr);
    const auto bridge = makeBridge(effect.unit());
    bridge->startSync();
    ObserverCount observed(bridge->parameterTree());

    ASSERT_EQ(effect.setParameter(3, 0.8f), noErr);
    // The host's write goes to the unit alone; until a poll runs, the node still has the old 0.5.
    EXPECT_EQ(bridge->parameterTree()->parameterWithAddress(3)->value(), 0.5f);
    tick();
    EXPECT_EQ(bridge->parameterTree()->parameterWithAddress(3)->value(), 0.8f);
    EXPECT_EQ(observed.calls[3], 1);
    EXPECT_EQ(observed.lastValue[3], 0.8f);
    EXPECT_EQ(observed.total(), 1);

    // Further polls read the same 0.8 and must stay silent, so observers hear of changes and not
    // of polls.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(observed.total(), 1);
}

TEST_F(ParameterBridgeTest, AControlChangeReachesTheUnitAtOnceAndIsNotReportedAgain) {
    ASSERT_NE(bundleComponent(), nullptr);
    EffectHost effect(bundleComponent());
    ASSERT_EQ(effect.openStatus(), noErr);
    const auto bridge = makeBridge(effect.unit());
    bridge->startSync();

    const auto feedback = bridge->parameterTree()->parameterWithAddress(5);
    feedback->setValue(0.3f);
    // Read before any tick, which shows that the control's write does not wait for a poll.
    EXPECT_EQ(effect.parameter(5), 0.3f);

    // Added after the control's change, so what it counts can come only from the polls. They find
    // unit and node equal at 0.3 and report nothing.
    ObserverCount observed(bridge->parameterTree());
    tick();
    tick();
    EXPECT_EQ(observed.total(), 0);
    EXPECT_EQ(feedback->value(), 0.3f);
}

TEST_F(ParameterBridgeTest, AFailedReadDuringATickSkipsOnlyThatNode) {
    ScriptedUnit scripted;
    const auto bridge = makeBridge(scripted.unit());
    bridge->startSync();
    ObserverCount observed(bridge->parameterTree());

    // Changed after the bridge was made, with every value different from what the node holds, so
    // each successful read must cause one report.
    scripted.state().values = {4.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.4f, 1.0f};
    scripted.state().failingReads.set(2);
    tick();
    EXPECT_EQ(nodeValues(*bridge->parameterTree()),
              (std::vector<AUValue>{4.0f, 0.9f, 0.5f, 0.7f, 0.6f, 0.4f, 1.0f}));
    // Seven nodes less the one at address 2 whose read fails; it keeps its 0.5, and the nodes
    // after it are still updated.
    EXPECT_EQ(observed.total(), 6);
    EXPECT_EQ(observed.calls[2], 0);
    // What the tick copied is not written back to the unit.
    EXPECT_EQ(scripted.state().setCalls, 0);
}

TEST_F(ParameterBridgeTest, TheProviderReadsTheUnitAndAnswersZeroForAFailedRead) {
    ScriptedUnit scripted;
    const auto bridge = makeBridge(scripted.unit());
    const auto tree = bridge->parameterTree();
    scripted.state().values[1] = 0.9f;
    scripted.state().failingReads.set(4);
    // Asked without a tick in between, the provider answers from the unit and not from the node. A
    // failed read gives 0, unlike in the poll, where the node keeps its value.
    EXPECT_EQ(tree->implementorValueProvider()(tree->parameterWithAddress(1).get()), 0.9f);
    EXPECT_EQ(tree->implementorValueProvider()(tree->parameterWithAddress(4).get()), 0.0f);
}

TEST_F(ParameterBridgeTest, ReleasingTheBridgeInvalidatesItsTimer) {
    ScriptedUnit scripted;
    auto bridge = makeBridge(scripted.unit());
    bridge->startSync();
    // This reference keeps the timer object alive after the bridge has gone, so that its state can
    // still be checked.
    const auto timer = bridge->syncTimer();
    bridge.reset();
    EXPECT_FALSE(timer->isValid());

    // An unchanged read count over one more interval shows that no poll runs after the release.
    const int readsBefore = scripted.state().getCalls;
    tick();
    EXPECT_EQ(scripted.state().getCalls, readsBefore);
}

TEST_F(ParameterBridgeTest, ATickThatFindsTheBridgeGoneInvalidatesTheTimer) {
    ScriptedUnit scripted;
    auto bridge = makeBridge(scripted.unit());
    bridge->startSync();
    const auto timer = bridge->syncTimer();
    // Dropping the reference leaves the timer scheduled, so deallocation cannot stop it.
    bridge->setSyncTimer(nullptr);
    bridge.reset();
    EXPECT_TRUE(timer->isValid());

    const int readsBefore = scripted.state().getCalls;
    // The timer still fires here, finds no bridge and ends itself without reading the unit.
    tick();
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(scripted.state().getCalls, readsBefore);
}

TEST_F(ParameterBridgeTest, ATickWithTheUnitClearedInvalidatesTheTimer) {
    ScriptedUnit scripted;
    const auto bridge = makeBridge(scripted.unit());
    bridge->startSync();
    // A first poll with the unit in place shows that the timer keeps running until the unit is
    // cleared.
    tick();
    EXPECT_TRUE(bridge->syncTimer()->isValid());
    bridge->setAudioUnit(nullptr);
    tick();
    EXPECT_FALSE(bridge->syncTimer()->isValid());
}

// Host misuse: the unit is disposed of while its editor is open. The poll's read is refused
// (the handle no longer names an instance), and that ends the polling.
TEST_F(ParameterBridgeTest, ATickAfterTheUnitWasDisposedOfInvalidatesTheTimer) {
    // Held by pointer so that the unit can be disposed of while the bridge still refers to it.
    auto scripted = std::make_unique<ScriptedUnit>();
    const auto bridge = makeBridge(scripted->unit());
    bridge->startSync();
    tick();
    ASSERT_TRUE(bridge->syncTimer()->isValid());
    scripted.reset();
    tick();
    EXPECT_FALSE(bridge->syncTimer()->isValid());
}

TEST_F(ParameterBridgeTest, StopSyncInvalidatesAndDropsTheTimer) {
    ScriptedUnit scripted;
    const auto bridge = makeBridge(scripted.unit());
    // Stopping before any start must be harmless and leave no timer.
    bridge->stopSync();
    EXPECT_EQ(bridge->syncTimer(), nullptr);
    bridge->startSync();
    // Kept because stopSync() clears the bridge's own reference, and the old timer must be seen to
    // be invalid.
    const auto timer = bridge->syncTimer();
    bridge->stopSync();
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(bridge->syncTimer(), nullptr);
}

TEST_F(ParameterBridgeTest, ASecondStartSyncReplacesTheFirstTimer) {
    ScriptedUnit scripted;
    const auto bridge = makeBridge(scripted.unit());
    bridge->startSync();
    const auto first = bridge->syncTimer();
    bridge->startSync();
    EXPECT_FALSE(first->isValid());
    EXPECT_TRUE(bridge->syncTimer()->isValid());

    const int readsBefore = scripted.state().getCalls;
    tick();
    // One poll reads each of the seven parameters once. If the first timer were still running too,
    // the count would be 14.
    EXPECT_EQ(scripted.state().getCalls - readsBefore, 7);
}

} // namespace
} // namespace Quavelle::Test
