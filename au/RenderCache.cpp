/*
 * Keeps one rendered slice in a flat array, with a region of capacity_ samples for each buffer. A
 * frames_ of zero means nothing is kept, which is how save drops a slice that does not fit.
 */
#include "au/RenderCache.h"

#include <algorithm>
#include <cstring>

namespace Quavelle {

void RenderCache::allocate(UInt32 buffers, UInt32 frames) {
    samples_.assign(std::size_t{buffers} * frames, 0.0f);
    buffers_ = buffers;
    capacity_ = frames;
    frames_ = 0;
}

void RenderCache::save(const AudioBufferList& list, UInt32 frames, bool silent) noexcept {
    if (frames > capacity_ || list.mNumberBuffers > buffers_) {
        frames_ = 0;
        return;
    }
    for (UInt32 b = 0; b < list.mNumberBuffers; ++b) {
        // The stride is the capacity, not the slice length: with room for 512 frames, buffer 1
        // starts at sample 512 even for 128 frames.
        std::memcpy(samples_.data() + std::size_t{b} * capacity_, list.mBuffers[b].mData,
                    std::size_t{frames} * sizeof(float));
    }
    frames_ = frames;
    silent_ = silent;
}

bool RenderCache::restore(AudioBufferList& list, UInt32 frames, bool& silent) const noexcept {
    if (frames == 0 || frames != frames_ || list.mNumberBuffers > buffers_) {
        return false;
    }
    for (UInt32 b = 0; b < list.mNumberBuffers; ++b) {
        std::memcpy(list.mBuffers[b].mData, samples_.data() + std::size_t{b} * capacity_,
                    std::size_t{frames} * sizeof(float));
    }
    silent = silent_;
    return true;
}

} // namespace Quavelle
