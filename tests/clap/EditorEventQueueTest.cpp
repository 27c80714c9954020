// The queue that carries the editor's changes from the main thread to the thread that processes:
// in order, refusing when full, and whole across two threads (run under ThreadSanitizer).

#include "clap/EditorEventQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace Quavelle::Test {
namespace {

using Clap::EditorEvent;
using Clap::EditorEventQueue;

// The value numbers the event and the ID cycles through 0 to 7, so 10 gives ID 2 and value 10.
EditorEvent numbered(std::uint32_t n) {
    return {EditorEvent::Kind::value, n % 8, double(n)};
}

TEST(EditorEventQueue, KeepsOrderAndRefusesWhenFull) {
    EditorEventQueue queue;
    EXPECT_EQ(queue.front(), nullptr);
    for (std::uint32_t n = 0; n < EditorEventQueue::kCapacity; ++n)
        ASSERT_TRUE(queue.push(numbered(n)));
    EXPECT_FALSE(queue.push(numbered(0)));
    for (std::uint32_t n = 0; n < EditorEventQueue::kCapacity; ++n) {
        const EditorEvent* event = queue.front();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->value, double(n));
        queue.pop();
    }
    // Null after exactly kCapacity pops shows that the refused push stored nothing.
    EXPECT_EQ(queue.front(), nullptr);
    EXPECT_TRUE(queue.push(numbered(1)));
}

TEST(EditorEventQueue, CarriesEveryEventAcrossThreads) {
    constexpr std::uint32_t kEvents = 200000;
    EditorEventQueue queue;
    // The counter moves on only after a successful push, so an event refused by a full queue is
    // tried again and none is skipped.
    std::thread producer([&] {
        for (std::uint32_t n = 0; n < kEvents;)
            if (queue.push(numbered(n)))
                ++n;
            else
                std::this_thread::yield();
    });
    std::uint32_t received = 0;
    bool inOrder = true;
    while (received < kEvents) {
        if (const EditorEvent* event = queue.front()) {
            // Mismatches are gathered in a flag because a failed ASSERT would return before the
            // join, and destroying a joinable std::thread ends the program.
            inOrder = inOrder && event->value == double(received) && event->id == received % 8;
            queue.pop();
            ++received;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.front(), nullptr);
}

} // namespace
} // namespace Quavelle::Test
