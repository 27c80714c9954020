// Parameters written and render notifications added and removed from one thread while another
// renders, and an instance disposed of while another thread calls it (run under
// ThreadSanitizer too).

#include "GainUnit.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace {

TEST(Threads, ParametersSetWhileAnotherThreadRenders) {
    GainUnit gain(1);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    const AudioUnit unit = gain.unit();

    std::atomic<bool> done{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i) {
            const float value = (i & 1) != 0 ? 2.0f : 0.5f;
            if (AudioUnitSetParameter(unit, GainUnit::kGain, kAudioUnitScope_Global, 0, value, 0) ==
                noErr) {
                writes.fetch_add(1, std::memory_order_relaxed);
            }
            AudioUnitParameterValue readBack = 0;
            AudioUnitGetParameter(unit, GainUnit::kOffset, kAudioUnitScope_Global, 0, &readBack);
        }
    });

    // Overlap is guaranteed by counting, not by timing: rendering starts after the first write
    // and goes on until both threads have done their share.
    while (writes.load(std::memory_order_relaxed) == 0) {
        std::this_thread::yield();
    }
    constexpr UInt32 kFrames = 64;
    TestBufferList out(1, kFrames);
    SInt64 firstFrame = 0;
    bool consistent = true;
    for (int slice = 0;
         (slice < 2000 || writes.load(std::memory_order_relaxed) < 2000) && consistent; ++slice) {
        ASSERT_EQ(gain.render(kFrames, out.get()), noErr);
        // The effect reads the gain once per slice: the whole slice shows one written value.
        const float* samples = out.data(0);
        bool matched = false;
        for (const float g : {1.0f, 0.5f, 2.0f}) {
            bool all = true;
            for (UInt32 i = 0; i < kFrames && all; ++i) {
                all = samples[i] == GainUnit::source(0, firstFrame + i) * g;
            }
            matched = matched || all;
        }
        consistent = matched;
        firstFrame += kFrames;
    }
    done.store(true, std::memory_order_relaxed);
    writer.join();
    EXPECT_TRUE(consistent) << "a slice mixed gains or showed a value never written";
}

OSStatus countRender(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                     UInt32, AudioBufferList*) {
    static_cast<std::atomic<int>*>(refCon)->fetch_add(1, std::memory_order_relaxed);
    return noErr;
}

// The render thread walks the notifications without a lock while another thread adds and
// removes them, past any fixed number of slots.
TEST(Threads, RenderNotificationsChangedWhileAnotherThreadRenders) {
    GainUnit gain(1);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    const AudioUnit unit = gain.unit();
    std::array<std::atomic<int>, 24> counts{};

    std::atomic<bool> done{false};
    std::atomic<int> changes{0};
    std::thread changer([&] {
        for (std::size_t i = 0; !done.load(std::memory_order_relaxed); ++i) {
            AudioUnitAddRenderNotify(unit, &countRender, &counts[i % counts.size()]);
            AudioUnitRemoveRenderNotify(unit, &countRender, &counts[(i + 12) % counts.size()]);
            changes.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (changes.load(std::memory_order_relaxed) == 0) {
        std::this_thread::yield();
    }
    TestBufferList out(1, 64);
    for (int slice = 0; slice < 2000 || changes.load(std::memory_order_relaxed) < 2000; ++slice) {
        ASSERT_EQ(gain.render(64, out.get()), noErr);
    }
    done.store(true, std::memory_order_relaxed);
    changer.join();

    // Settled, every one added runs before and after the next slice.
    for (std::atomic<int>& count : counts) {
        ASSERT_EQ(AudioUnitAddRenderNotify(unit, &countRender, &count), noErr);
        count.store(0);
    }
    ASSERT_EQ(gain.render(64, out.get()), noErr);
    for (const std::atomic<int>& count : counts) {
        EXPECT_EQ(count.load(), 2);
    }
}

// Disposal retires the handle before it closes the instance and waits for the calls already
// inside: the other thread's calls either complete on the live instance or are refused, never
// touch it once it is gone.
TEST(Threads, DisposalWhileAnotherThreadCallsTheInstance) {
    GainUnit gain(1);
    ASSERT_EQ(AudioUnitInitialize(gain.unit()), noErr);
    const AudioUnit unit = gain.unit();

    std::atomic<int> answered{0};
    std::atomic<OSStatus> last{noErr};
    std::thread caller([&] {
        TestBufferList out(1, 64);
        AudioTimeStamp time{};
        time.mFlags = kAudioTimeStampSampleTimeValid;
        for (;;) {
            AudioUnitParameterValue value = 0;
            OSStatus status =
                AudioUnitGetParameter(unit, GainUnit::kGain, kAudioUnitScope_Global, 0, &value);
            if (status == noErr) {
                AudioUnitRenderActionFlags flags = 0;
                status = AudioUnitRender(unit, &flags, &time, 0, 64, out.get());
                time.mSampleTime += 64;
            }
            if (status != noErr) {
                last.store(status);
                return;
            }
            answered.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Overlap by counting: disposal starts once the other thread is calling.
    while (answered.load(std::memory_order_relaxed) < 100) {
        std::this_thread::yield();
    }
    EXPECT_EQ(gain.dispose(), noErr);
    caller.join();
    EXPECT_EQ(last.load(), badComponentInstance);
}

} // namespace
