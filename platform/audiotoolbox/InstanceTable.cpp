#include "audiotoolbox/InstanceTable.h"

#include <new>
#include <thread>

namespace Quavelle::Platform {

static_assert(sizeof(AudioComponentInstance) == sizeof(std::uint64_t),
              "a handle holds a 32-bit slot index and a 32-bit generation");

// A live slot's generation is odd; retiring and reopening it each add one.
struct InstanceTable::Slot {
    std::atomic<std::uint32_t> generation{0};
    std::atomic<std::uint32_t> callsInside{0};
    // Written only while no handle of the slot is live and no call is inside.
    AudioComponentPlugInInterface* plugIn = nullptr;
    AudioComponent component = nullptr;
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

namespace {

struct Handle {
    std::uint32_t index;
    std::uint32_t generation;
};

Handle decode(AudioComponentInstance instance) noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(instance);
    return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
}

// Never null: a live generation is odd.
AudioComponentInstance encode(Handle handle) noexcept {
    return reinterpret_cast<AudioComponentInstance>(std::uintptr_t{handle.generation} << 32 |
                                                    handle.index);
}

} // namespace

InstanceTable& InstanceTable::shared() {
    static InstanceTable* const table = new InstanceTable;
    return *table;
}

InstanceTable::Slot* InstanceTable::find(std::uint32_t index) const noexcept {
    if (index / kChunkSize >= kChunks)
        return nullptr;
    Slot* const chunk = chunks_[index / kChunkSize].load(std::memory_order_acquire);
    return chunk != nullptr ? chunk + index % kChunkSize : nullptr;
}

// The increment and the generation check are sequentially consistent, like the retiring
// store and the count check in retire(): either the call sees the retired generation and
// leaves, or the disposal sees the call inside and waits for it.
InstanceTable::Entry::Entry(const InstanceTable& table, AudioComponentInstance instance) noexcept {
    const Handle handle = decode(instance);
    slot_ = table.find(handle.index);
    if (slot_ == nullptr)
        return;
    slot_->callsInside.fetch_add(1);
    live_ = slot_->generation.load() == handle.generation && (handle.generation & 1) != 0;
}

InstanceTable::Entry::~Entry() {
    if (slot_ != nullptr)
        slot_->callsInside.fetch_sub(1, std::memory_order_release);
}

AudioComponentPlugInInterface* InstanceTable::Entry::plugIn() const noexcept {
    return live_ ? slot_->plugIn : nullptr;
}

AudioComponent InstanceTable::Entry::component() const noexcept {
    return live_ ? slot_->component : nullptr;
}

AudioComponentInstance InstanceTable::open(AudioComponentPlugInInterface* plugIn,
                                           AudioComponent component) noexcept {
    const std::lock_guard lock(mutex_);
    std::uint32_t index = 0;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (used_ == kChunks * kChunkSize)
            return nullptr;
        index = used_;
        if (find(index) == nullptr) {
            Slot* const chunk = new (std::nothrow) Slot[kChunkSize];
            if (chunk == nullptr)
                return nullptr;
            chunks_[index / kChunkSize].store(chunk, std::memory_order_release);
        }
        ++used_;
        // Room for the slot when it is released, so that release cannot fail.
        try {
            freeSlots_.reserve(used_);
        } catch (const std::bad_alloc&) {
            --used_;
            return nullptr;
        }
    }
    Slot& slot = *find(index);
    slot.plugIn = plugIn;
    slot.component = component;
    const std::uint32_t generation = slot.generation.load() + 1;
    slot.generation.store(generation);
    return encode({index, generation});
}

AudioComponentPlugInInterface* InstanceTable::retire(AudioComponentInstance instance) noexcept {
    const Handle handle = decode(instance);
    Slot* const slot = find(handle.index);
    if (slot == nullptr || (handle.generation & 1) == 0)
        return nullptr;
    std::uint32_t live = handle.generation;
    if (!slot->generation.compare_exchange_strong(live, live + 1))
        return nullptr;
    while (slot->callsInside.load() != 0)
        std::this_thread::yield();
    return slot->plugIn;
}

void InstanceTable::release(AudioComponentInstance instance) noexcept {
    const Handle handle = decode(instance);
    const std::lock_guard lock(mutex_);
    Slot& slot = *find(handle.index);
    slot.plugIn = nullptr;
    slot.component = nullptr;
    freeSlots_.push_back(handle.index);
}

} // namespace Quavelle::Platform
