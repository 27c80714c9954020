#pragma once

#include "formats/PluginCore.h"
#include "lv2/PortLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quavelle::LV2 {

// One instance of either plug-in of the bundle: the shared core behind LV2 ports. The host
// connects the ports, and every run reads the controls, so automation lands at block
// boundaries the way the component's parameter storage does.
class LV2Chorus {
public:
    static constexpr double kMaxSampleRate = PluginCore::kMaxSampleRate;

    // nullptr for a rate the core refuses, or when memory runs out.
    static std::unique_ptr<LV2Chorus> create(const PluginVariant& variant, double sampleRate);

    // Unknown indices are ignored.
    void connectPort(std::uint32_t port, void* data);
    // Clears the engine: a host activates before the first run and after a deactivation.
    void activate() { core_->reset(); }
    // Real-time: no allocation, lock or system call. Any length, 0 included; in place allowed.
    void run(std::uint32_t frames);

private:
    explicit LV2Chorus(std::unique_ptr<PluginCore> core);

    // Takes the controls whose values changed, or all of them after a connection.
    void takeControls();

    // The control ports: the parameters by ID, then the enabled port.
    static constexpr std::uint32_t kEnabledSlot = kParamCount;
    static constexpr std::size_t kControlSlots = kParamCount + 1;

    std::unique_ptr<PluginCore> core_;
    // Where each control is read; an unconnected one reads its own last value, so it keeps it.
    std::array<const float*, kControlSlots> controls_{};
    // The values the core last took, bit for bit: most runs change none.
    std::array<float, kControlSlots> seen_{};
    // The next run takes every control, whatever it holds: at first, and after a control was
    // connected to another place.
    bool takeAll_ = true;
    std::array<const float*, 2> inputs_{};
    std::array<float*, kAudioOutputs> outputs_{};
};

} // namespace Quavelle::LV2
