#pragma once

#include "formats/CoreValue.h"
#include "vst3/interfaces/ParameterChanges.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Quavelle::VST3 {

// The parameter changes a host hands one process call, read in time order so that the block
// is processed in stretches between them, each change from the frame it names. Points come in
// each queue's order; a queue of an ID that is not the core's is passed over, one that will
// not give a point ends there, and a frame before the block's start counts as its start.
// Real-time: no allocation, lock or system call.
class ParameterChangeReader {
public:
    // More queues than any host sends for eight values (one each); any beyond are not read.
    static constexpr std::size_t kMostQueues = 8 * kCoreValueCount;
    static constexpr std::int32_t kNoMore = std::numeric_limits<std::int32_t>::max();

    // changes may be null: a block without changes.
    explicit ParameterChangeReader(IParameterChanges* changes) noexcept;

    // Hands every point due at or before `frame` to apply(id, normalized), and answers the
    // frame of the next point, or kNoMore.
    template <class Apply> std::int32_t applyDue(std::int32_t frame, Apply&& apply) noexcept {
        std::int32_t next = kNoMore;
        for (std::size_t i = 0; i < used_; ++i) {
            Cursor& cursor = cursors_[i];
            while (cursor.index < cursor.count && cursor.frame <= frame) {
                apply(cursor.id, cursor.value);
                load(cursor, cursor.index + 1);
            }
            if (cursor.index < cursor.count)
                next = std::min(next, cursor.frame);
        }
        return next;
    }

private:
    struct Cursor {
        IParamValueQueue* queue = nullptr;
        ParamID id = 0;
        std::int32_t count = 0;
        // The next point: its index, frame and value.
        std::int32_t index = 0;
        std::int32_t frame = 0;
        double value = 0;
    };

    // Moves the cursor to point `index`, or to the end when the queue does not give it.
    static void load(Cursor& cursor, std::int32_t index) noexcept;

    std::array<Cursor, kMostQueues> cursors_{};
    std::size_t used_ = 0;
};

} // namespace Quavelle::VST3
