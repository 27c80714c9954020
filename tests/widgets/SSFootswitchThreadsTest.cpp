/*
 * Changes the parameter from a second thread while the main thread creates, updates and frees
 * switches bound to it. The switch's state is read on the main thread, after runMainQueue has
 * delivered the changes.
 */
#include "TestParameterTree.h"
#include "widgets/SSFootswitch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr AUParameterAddress kBypass = 7;

std::shared_ptr<SSFootswitch> makeBoundSwitch(TestParameterTree& params) {
    auto footswitch = NSObject::alloc<SSFootswitch>()->initWithFrame(NSMakeRect(0, 0, 64, 64));
    footswitch->bindToParameter(params.parameter(kBypass), params.tree);
    return footswitch;
}

TEST(FootswitchThreads, AFlipOnAnotherThreadReachesTheSwitchThroughTheMainQueue) {
    TestParameterTree params{{{kBypass, 0, 1, 0}}};
    const auto footswitch = makeBoundSwitch(params);
    // The join completes the write before the next check, so the switch being off there shows a
    // deferred delivery and not a thread that has yet to run.
    std::thread([&] { params.parameter(kBypass)->setValue(1.0f, nullptr); }).join();
    EXPECT_FALSE(footswitch->isOn());
    runMainQueue();
    EXPECT_TRUE(footswitch->isOn());
}

TEST(FootswitchThreads, SwitchesComeAndGoWhileAnotherThreadKeepsFlippingTheParameter) {
    TestParameterTree params{{{kBypass, 0, 1, 0}}};
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        for (int i = 0; !stop.load(); ++i)
            params.parameter(kBypass)->setValue(static_cast<float>(i % 2), nullptr);
    });
    for (int round = 0; round < 200; ++round) {
        // Freed at the end of each round while the flipper still runs, so removing the observer
        // overlaps with notifications.
        const auto footswitch = makeBoundSwitch(params);
        runMainQueue();
    }
    stop = true;
    flipper.join();
    // With the flipper joined nothing else writes, so the final value is certain to be 1.
    params.parameter(kBypass)->setValue(1.0f, nullptr);
    const auto last = makeBoundSwitch(params);
    runMainQueue();
    EXPECT_TRUE(last->isOn());
}

} // namespace
