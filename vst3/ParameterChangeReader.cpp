/*
 * Keeps one cursor for each accepted queue, holding that queue's next unread point. The
 * constructor loads the first points, and applyDue later calls load again to step past each point
 * it has handed out.
 */
#include "vst3/ParameterChangeReader.h"

#include <algorithm>

namespace Quavelle::VST3 {

ParameterChangeReader::ParameterChangeReader(IParameterChanges* changes) noexcept {
    const std::int32_t queues = changes != nullptr ? changes->getParameterCount() : 0;
    for (std::int32_t i = 0; i < queues && used_ < kMostQueues; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr || !isCoreValue(queue->getParameterId()))
            continue;
        Cursor& cursor = cursors_[used_++];
        cursor.queue = queue;
        cursor.id = queue->getParameterId();
        // A negative count becomes 0, so the cursor starts out finished.
        cursor.count = std::max(queue->getPointCount(), 0);
        load(cursor, 0);
    }
}

void ParameterChangeReader::load(Cursor& cursor, std::int32_t index) noexcept {
    cursor.index = index;
    if (index >= cursor.count)
        return;
    std::int32_t frame = 0;
    double value = 0;
    if (cursor.queue->getPoint(index, frame, value) != kResultOk) {
        // An index equal to count marks the queue as finished for applyDue.
        cursor.index = cursor.count;
        return;
    }
    cursor.frame = std::max(frame, 0);
    cursor.value = value;
}

} // namespace Quavelle::VST3
