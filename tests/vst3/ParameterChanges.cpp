/*
 * Keeps queues and their points in the order they were added and finds both by index. An index out
 * of range gets an error for a point, with the outputs left as they were, and null for a queue.
 */
#include "ParameterChanges.h"

#include <tuple>

namespace Quavelle::Test {

using namespace VST3;

tresult ParameterChanges::Queue::getPoint(std::int32_t index, std::int32_t& frame,
                                          double& value) noexcept {
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    std::tie(frame, value) = points_[std::size_t(index)];
    return kResultOk;
}

tresult ParameterChanges::Queue::addPoint(std::int32_t frame, double value,
                                          std::int32_t& index) noexcept {
    index = getPointCount();
    points_.emplace_back(frame, value);
    return kResultOk;
}

IParamValueQueue* ParameterChanges::getParameterData(std::int32_t index) noexcept {
    return index >= 0 && index < getParameterCount() ? &queues_[std::size_t(index)] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id,
                                                     std::int32_t& index) noexcept {
    // Taken before the queue is added, so it is the new queue's own index: 0 for the first.
    index = getParameterCount();
    return &queue(id);
}

} // namespace Quavelle::Test
