#pragma once

#include "HostObject.h"
#include "vst3/interfaces/ParameterChanges.h"

#include <deque>
#include <utility>
#include <vector>

namespace Quavelle::Test {

// The parameter changes a host hands one process call: a queue per parameter of (frame,
// normalised value) points, in the order added.
class ParameterChanges final : public HostObject<VST3::IParameterChanges> {
public:
    class Queue final : public HostObject<VST3::IParamValueQueue> {
    public:
        explicit Queue(VST3::ParamID id) : id_(id) {}

        VST3::ParamID getParameterId() noexcept override { return id_; }
        std::int32_t getPointCount() noexcept override { return std::int32_t(points_.size()); }
        VST3::tresult getPoint(std::int32_t index, std::int32_t& frame,
                               double& value) noexcept override;
        VST3::tresult addPoint(std::int32_t frame, double value,
                               std::int32_t& index) noexcept override;

    private:
        VST3::ParamID id_;
        std::vector<std::pair<std::int32_t, double>> points_;
    };

    // A new queue at the end, even for an ID that has one already.
    Queue& queue(VST3::ParamID id) { return queues_.emplace_back(id); }

    std::int32_t getParameterCount() noexcept override { return std::int32_t(queues_.size()); }
    VST3::IParamValueQueue* getParameterData(std::int32_t index) noexcept override;
    VST3::IParamValueQueue* addParameterData(const VST3::ParamID& id,
                                             std::int32_t& index) noexcept override;

private:
    // A deque, so queues stay where they are as more come.
    std::deque<Queue> queues_;
};

} // namespace Quavelle::Test
