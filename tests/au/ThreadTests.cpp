// Bypass switched from another thread while the bundle's effect renders, as a host does from its
// interface during playback (run under ThreadSanitizer too).
#include "BundleComponent.h"
#include "EffectHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Quavelle::Test {
namespace {

// Switching bypass off asks for a reset that the render thread performs at the start of its
// next slice: the engine is cleared only on the render thread, never while it renders.
TEST(Threads, BypassSwitchedWhileAnotherThreadRenders) {
    EffectHost host(bundleComponent());
    ASSERT_EQ(host.openStatus(), noErr);
    ASSERT_EQ(host.setFormat(48000, 2, 2), noErr);
    ASSERT_EQ(host.initialize(), noErr);

    std::atomic<int> slices{0};
    std::atomic<bool> done{false};
    std::atomic<OSStatus> failure{noErr};
    std::thread renderer([&] {
        const Channels in = testSignal(2, 256);
        Channels out;
        while (!done.load(std::memory_order_relaxed)) {
            const OSStatus status = host.render(in, out);
            if (status != noErr) {
                failure.store(status);
                return;
            }
            slices.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Overlap by counting: each switch waits until the renderer has rendered again.
    for (UInt32 i = 0; i < 200 && failure.load() == noErr; ++i) {
        EXPECT_EQ(host.setGlobalProperty(kAudioUnitProperty_BypassEffect, (i & 1) == 0), noErr);
        const int seen = slices.load(std::memory_order_relaxed);
        while (slices.load(std::memory_order_relaxed) == seen && failure.load() == noErr)
            std::this_thread::yield();
    }
    done.store(true, std::memory_order_relaxed);
    renderer.join();
    EXPECT_EQ(failure.load(), noErr);
}

} // namespace
} // namespace Quavelle::Test
