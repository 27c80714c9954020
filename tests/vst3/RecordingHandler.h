#pragma once

#include "HostObject.h"
#include "vst3/interfaces/EditController.h"

#include <vector>

namespace Quavelle::Test {

// The host's component handler: what the controller asked of it, in order.
class RecordingHandler final : public HostObject<VST3::IComponentHandler> {
public:
    struct Call {
        enum class Kind { begin, perform, end, restart };
        Kind kind;
        VST3::ParamID id = 0;
        double value = 0; // normalised, for perform
    };

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

    VST3::tresult beginEdit(VST3::ParamID id) noexcept override;
    VST3::tresult performEdit(VST3::ParamID id, double normalized) noexcept override;
    VST3::tresult endEdit(VST3::ParamID id) noexcept override;
    VST3::tresult restartComponent(std::int32_t flags) noexcept override;

private:
    std::vector<Call> calls_;
};

} // namespace Quavelle::Test
