/*
 * Keeps the host's render callbacks in a linked list of chunks that a render can walk without
 * taking a lock. add and remove take turns on the mutex and write the slots atomically, while
 * notify only loads from them. Chunks are appended and not freed before the destructor, so a
 * walking render keeps the one it stands on, and a removed entry's slot is left for add to reuse.
 */
#include "ausdk/RenderNotifications.h"

namespace ausdk {

// The first chunk is a member, so deletion begins with the one after it. No render may still be
// walking the list.
RenderNotifications::~RenderNotifications() {
    Chunk* chunk = first_.next.load(std::memory_order_relaxed);
    while (chunk != nullptr) {
        Chunk* next = chunk->next.load(std::memory_order_relaxed);
        delete chunk;
        chunk = next;
    }
}

void RenderNotifications::add(AURenderCallback proc, void* refCon) {
    const std::lock_guard lock(mutex_);
    Slot* free = nullptr;
    Chunk* last = &first_;
    for (Chunk* chunk = &first_; chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_relaxed)) {
        for (Slot& slot : chunk->slots) {
            const AURenderCallback current = slot.proc.load(std::memory_order_relaxed);
            // A pair already registered is not added twice. The search runs on past a free slot
            // because the duplicate may sit further along.
            if (current == proc && slot.refCon.load(std::memory_order_relaxed) == refCon) {
                return;
            }
            if (current == nullptr && free == nullptr) {
                free = &slot;
            }
        }
        last = chunk;
    }
    if (free == nullptr) {
        auto* chunk = new Chunk;
        free = &chunk->slots[0];
        free->refCon.store(refCon, std::memory_order_relaxed);
        free->proc.store(proc, std::memory_order_relaxed);
        // Published filled in: a render that finds the chunk finds its entry.
        last->next.store(chunk, std::memory_order_release);
        return;
    }
    // The refCon goes in first, so a render that sees the new proc also sees its refCon.
    free->refCon.store(refCon, std::memory_order_relaxed);
    free->proc.store(proc, std::memory_order_release);
}

void RenderNotifications::remove(AURenderCallback proc, void* refCon) noexcept {
    const std::lock_guard lock(mutex_);
    for (Chunk* chunk = &first_; chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_relaxed)) {
        for (Slot& slot : chunk->slots) {
            if (slot.proc.load(std::memory_order_relaxed) == proc &&
                slot.refCon.load(std::memory_order_relaxed) == refCon) {
                // The refCon stays, so that a render already holding the proc passes the
                // right one.
                slot.proc.store(nullptr, std::memory_order_release);
            }
        }
    }
}

void RenderNotifications::notify(AudioUnitRenderActionFlags flags, const AudioTimeStamp& timeStamp,
                                 UInt32 bus, UInt32 frames, AudioBufferList& data) const noexcept {
    for (const Chunk* chunk = &first_; chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_acquire)) {
        for (const Slot& slot : chunk->slots) {
            const AURenderCallback proc = slot.proc.load(std::memory_order_acquire);
            if (proc == nullptr) {
                continue;
            }
            void* refCon = slot.refCon.load(std::memory_order_acquire);
            if (slot.proc.load(std::memory_order_acquire) != proc) {
                continue;
            }
            // Each callback gets its own copy of the flags, so what one changes does not reach the
            // next.
            AudioUnitRenderActionFlags callbackFlags = flags;
            proc(refCon, &callbackFlags, &timeStamp, bus, frames, &data);
        }
    }
}

} // namespace ausdk
