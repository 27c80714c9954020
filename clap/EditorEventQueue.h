#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Quavelle::Clap {

// What the editor did, for the host to hear in the next process or flush call.
struct EditorEvent {
    enum class Kind : std::uint8_t { gestureBegin, value, gestureEnd };
    Kind kind = Kind::value;
    std::uint32_t id = 0;
    double value = 0;
};

// A lock-free queue from the main thread (the editor) to the thread that processes or
// flushes: one producer, one consumer. A full queue refuses what is pushed; it holds far more
// than a host leaves waiting between two flushes.
class EditorEventQueue {
public:
    static constexpr std::size_t kCapacity = 1024;

    // Producer side.
    bool push(const EditorEvent& event) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity)
            return false;
        events_[tail % kCapacity] = event;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side, real-time: the oldest event, or nullptr; it stays until pop.
    const EditorEvent* front() const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        return head == tail_.load(std::memory_order_acquire) ? nullptr : &events_[head % kCapacity];
    }
    void pop() {
        head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    static_assert((kCapacity & (kCapacity - 1)) == 0, "indices wrap with the capacity");
    static_assert(std::atomic<std::size_t>::is_always_lock_free);

    std::array<EditorEvent, kCapacity> events_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

} // namespace Quavelle::Clap
