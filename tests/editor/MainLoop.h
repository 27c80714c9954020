#pragma once

#include "editor/AUv2ParameterBridge.h"

#include <Foundation/NSRunLoop.h>

#include <gtest/gtest.h>

namespace Quavelle::Test {

// Tests that drive the main run loop on its test clock, so every poll happens at a known step.
class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override { mainLoop().useTestClock(0); }
    void TearDown() override { mainLoop().runPending(); }

    static NSRunLoop& mainLoop() { return *NSRunLoop::mainRunLoop(); }
    // One poll interval of the main loop: timers and main-queue tasks due in it run.
    static void tick() { mainLoop().runForInterval(AUv2ParameterBridge::kSyncInterval); }
};

} // namespace Quavelle::Test
