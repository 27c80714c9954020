// The editor on the main thread while the host renders on its own thread and automates a
// parameter from a third: values cross only through the effect's parameter storage.

#include "MainLoop.h"
#include "editor/QuavelleView.h"
#include "host/EditorControls.h"
#include "host/PluginEditor.h"
#include "tests/au/BundleComponent.h"
#include "tests/au/EffectHost.h"
#include "tests/au/TestSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Quavelle::Test {
namespace {

class EditorThreads : public MainLoopTest {};

// The assertions that can end the test early all come before the threads start. A return with a
// thread still joinable would terminate the process.
TEST_F(EditorThreads, PollingAndDraggingWhileTheHostRendersAndAutomates) {
    ASSERT_NE(bundleComponent(), nullptr);
    EffectHost effect(bundleComponent());
    ASSERT_EQ(effect.setFormat(48000, 2, 2), noErr);
    ASSERT_EQ(effect.initialize(), noErr);
    Host::PluginEditor editor(effect.unit(), NSMakeSize(400, 640));
    const auto panel = std::dynamic_pointer_cast<QuavelleView>(editor.view());
    ASSERT_NE(panel, nullptr);
    const Host::EditorControls controls(*editor.view());

    std::atomic<bool> stop{false};
    // Failures are counted here and checked on the main thread once the render thread has been
    // joined.
    std::atomic<int> renderFailures{0};
    std::thread render([&] {
        const Channels input = testSignal(2, 256);
        Channels output;
        while (!stop.load())
            if (effect.render(input, output) != noErr)
                ++renderFailures;
    });
    std::thread automation([&] {
        // Sweeps the mix from 0 to 0.99 in steps of 0.01, twenty times over.
        for (int i = 0; i < 2000; ++i)
            AudioUnitSetParameter(effect.unit(), 3, kAudioUnitScope_Global, 0,
                                  float(i % 100) / 100.0f, 0);
        // The last write is a fixed value, so the outcome does not depend on how the threads
        // interleave.
        AudioUnitSetParameter(effect.unit(), 3, kAudioUnitScope_Global, 0, 0.8f, 0);
    });

    const NSPoint depth = Host::EditorControls::centreInWindow(controls.knob("large-depth"));
    for (int i = 0; i < 40; ++i) {
        editor.drag(depth, i % 2 ? 10 : -10);
        tick();
    }
    // Automation must be finished before this tick, so that the poll picks up the final 0.8.
    // Rendering goes on until after it, which keeps the poll concurrent with the audio thread.
    automation.join();
    tick();
    stop = true;
    render.join();

    EXPECT_EQ(renderFailures.load(), 0);
    EXPECT_EQ(panel->parameterTree()->parameterWithAddress(3)->value(), 0.8f);
    EXPECT_EQ(panel->mixKnob()->value(), 0.8f);
    // The dragged depth must agree in three places: the effect, the large knob and the small knob.
    EXPECT_EQ(effect.parameter(1), panel->largeDepthKnob()->value());
    EXPECT_EQ(panel->depthKnob()->value(), panel->largeDepthKnob()->value());
}

} // namespace
} // namespace Quavelle::Test
