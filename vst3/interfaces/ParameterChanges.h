#pragma once

#include "vst3/interfaces/Base.h"

// The parameter changes a host hands a process call: a queue of timed values per parameter.
namespace Quavelle::VST3 {

using ParamID = std::uint32_t;
// Normalised: 0 to 1.
using ParamValue = double;

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() noexcept = 0;
    virtual std::int32_t getPointCount() noexcept = 0;
    // sampleOffset: the frame within the block from which value holds.
    virtual tresult getPoint(std::int32_t index, std::int32_t& sampleOffset,
                             ParamValue& value) noexcept = 0;
    virtual tresult addPoint(std::int32_t sampleOffset, ParamValue value,
                             std::int32_t& index) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    virtual std::int32_t getParameterCount() noexcept = 0;
    // Null for an index out of range.
    virtual IParamValueQueue* getParameterData(std::int32_t index) noexcept = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, std::int32_t& index) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

protected:
    ~IParameterChanges() = default;
};

} // namespace Quavelle::VST3
