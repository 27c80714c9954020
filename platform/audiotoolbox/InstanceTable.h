#pragma once

#include <AudioToolbox/AudioComponent.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Quavelle::Platform {

// The open component instances. A handle is not a pointer but an index into this table with
// the generation of its slot, so a handle whose instance was disposed of is told from a live
// one without touching freed memory, and a slot can be reused without an old handle reaching
// the new instance. Slots are never freed, so a stale or forged handle reads only the table.
//
// Every call on an instance enters its slot for the call's duration with one atomic increment
// and leaves it with one decrement: no lock, so render and parameter calls stay real-time
// safe. Disposal retires the generation first, so later calls are refused, then waits for the
// calls already inside to leave before the instance is closed. (Disposing of an instance from
// inside one of its own calls would wait for itself; hosts must not do that.) A slot's
// generation has 31 bits that change: a handle kept across 2^31 reuses of its slot is the one
// it cannot tell.
class InstanceTable {
    struct Slot;

public:
    // The plug-in behind a handle while a call is inside its slot; empty for a handle that
    // names no open instance.
    class Entry {
    public:
        Entry(const InstanceTable& table, AudioComponentInstance instance) noexcept;
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        explicit operator bool() const noexcept { return live_; }
        AudioComponentPlugInInterface* plugIn() const noexcept;
        AudioComponent component() const noexcept;

    private:
        Slot* slot_ = nullptr; // counted in, live or not
        bool live_ = false;
    };

    // The one table, never destroyed, so handles stay checkable during exit.
    static InstanceTable& shared();

    // A live handle for a new instance; null when the table is full or memory is out.
    AudioComponentInstance open(AudioComponentPlugInInterface* plugIn,
                                AudioComponent component) noexcept;
    // Refuses later calls and waits for those inside; returns the plug-in to close, or null
    // when the handle names no open instance.
    AudioComponentPlugInInterface* retire(AudioComponentInstance instance) noexcept;
    // Makes a retired handle's slot available again, once its plug-in is closed.
    void release(AudioComponentInstance instance) noexcept;

private:
    static constexpr std::uint32_t kChunkSize = 256;
    static constexpr std::uint32_t kChunks = 4096; // about a million instances open at once

    Slot* find(std::uint32_t index) const noexcept;

    std::array<std::atomic<Slot*>, kChunks> chunks_{};
    std::mutex mutex_; // opening and disposal only
    std::vector<std::uint32_t> freeSlots_;
    std::uint32_t used_ = 0;
};

} // namespace Quavelle::Platform
