#pragma once

#include <AudioToolbox/AUComponent.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace ausdk {

// A unit's render notifications, as many as hosts add. The render thread calls them without a
// lock or an allocation: entries live in chunks that are added as the list grows and freed only
// with the list, and a removed entry's slot is reused. Adding and removing serialise on a mutex
// and may allocate.
class RenderNotifications {
public:
    RenderNotifications() = default;
    ~RenderNotifications();
    RenderNotifications(const RenderNotifications&) = delete;
    RenderNotifications& operator=(const RenderNotifications&) = delete;

    // Adding one that is there already changes nothing.
    void add(AURenderCallback proc, void* refCon);
    void remove(AURenderCallback proc, void* refCon) noexcept;

    // Render thread: calls each one with its own copy of `flags`.
    void notify(AudioUnitRenderActionFlags flags, const AudioTimeStamp& timeStamp, UInt32 bus,
                UInt32 frames, AudioBufferList& data) const noexcept;

private:
    struct Slot {
        std::atomic<AURenderCallback> proc{nullptr};
        std::atomic<void*> refCon{nullptr};
    };
    struct Chunk {
        std::array<Slot, 8> slots;
        std::atomic<Chunk*> next{nullptr};
    };

    Chunk first_;
    std::mutex mutex_;
};

} // namespace ausdk
