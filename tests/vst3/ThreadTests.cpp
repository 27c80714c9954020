// The component's two threads, as a host runs them: the audio thread processes, with changes in
// its queues, while the UI thread saves and restores the state. The values cross only through
// the core's atomics, so ThreadSanitizer finds no race, and every state saved is one the core
// reads back.

#include "PluginInstance.h"
#include "TestBundle.h"
#include "params/ParamInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Quavelle::Test {
namespace {

using namespace VST3;

TEST(Threads, StateGoesBackAndForthWhileTheAudioThreadProcesses) {
    for (const PluginCase& plugin : kPluginCases) {
        SCOPED_TRACE(plugin.name);
        PluginInstance instance(testModule(), plugin.uid());
        ASSERT_EQ(instance.error(), "");
        ASSERT_TRUE(instance.setUp(48000, 256));
        const AudioChannels input(instance.inputChannels(), std::vector<float>(256, 0.25f));
        std::atomic<bool> stop{false};
        std::atomic<int> failures{0};
        std::atomic<int> blocks{0};
        std::thread audio([&] {
            AudioChannels output(2, std::vector<float>(256));
            for (int block = 0; !stop.load(); block = blocks.fetch_add(1) + 1) {
                ParameterChanges changes;
                std::int32_t index = 0;
                changes.queue(kParamMix).addPoint(block % 256, (block % 10) / 10.0, index);
                if (instance.processBlock(input, output, 0, 256, &changes) != kResultOk)
                    failures.fetch_add(1);
            }
        });
        // Both threads at it for a while: 200 rounds, and 200 blocks at least.
        for (int round = 0; round < 200 || blocks.load() < 200; ++round) {
            MemoryStream saved;
            EXPECT_EQ(instance.component().getState(&saved), kResultOk);
            saved.rewind();
            EXPECT_EQ(instance.component().setState(&saved), kResultOk);
        }
        stop.store(true);
        audio.join();
        EXPECT_EQ(failures.load(), 0);
    }
}

} // namespace
} // namespace Quavelle::Test
