/*
 * Checks that a parameter change made on another thread reaches a bound knob through the main
 * queue. Both tests bind knobs to a real parameter tree and drain the queue by hand, which fixes
 * the moment of delivery.
 */
#include "TestParameterTree.h"
#include "widgets/SSKnob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr AUParameterAddress kMix = 3;

std::shared_ptr<SSKnob> makeBoundKnob(TestParameterTree& params) {
    auto knob = NSObject::alloc<SSKnob>()->initWithFrame(NSMakeRect(0, 0, 70, 90), "MIX");
    knob->bindToParameter(params.parameter(kMix), params.tree);
    return knob;
}

TEST(KnobThreads, AChangeOnAnotherThreadReachesTheKnobThroughTheMainQueue) {
    TestParameterTree params{{{kMix, 0, 1, 0.5f}}};
    const auto knob = makeBoundKnob(params);
    std::thread([&] { params.parameter(kMix)->setValue(0.8f, nullptr); }).join();
    // The setter thread has already finished, yet the knob keeps 0.5 until the queue runs.
    EXPECT_EQ(knob->value(), 0.5f);
    runMainQueue();
    EXPECT_EQ(knob->value(), 0.8f);
}

TEST(KnobThreads, KnobsComeAndGoWhileAnotherThreadKeepsChangingTheParameter) {
    TestParameterTree params{{{kMix, 0, 1, 0.5f}}};
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        for (int i = 0; !stop.load(); ++i)
            params.parameter(kMix)->setValue(static_cast<float>(i % 100) / 100, nullptr);
    });
    for (int round = 0; round < 200; ++round) {
        auto knob = makeBoundKnob(params);
        runMainQueue();
        knob->setValue(0.5f);
    }
    stop = true;
    setter.join();
    // With the setter joined, no late write can replace 0.25 before the check.
    params.parameter(kMix)->setValue(0.25f, nullptr);
    const auto last = makeBoundKnob(params);
    runMainQueue();
    EXPECT_EQ(last->value(), 0.25f);
}

} // namespace
