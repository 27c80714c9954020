#pragma once

#include "dsp/QuavelleDSP.h"
#include "lv2/PortLayout.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Quavelle::LV2 {

// One instance of either plug-in of the bundle: the chorus engine behind LV2 ports. The host
// connects the ports, and every run reads the controls, so automation lands at block
// boundaries the way the component's parameter storage does.
class LV2Chorus {
public:
    // Above this the delay lines would hold absurd amounts of memory; no host runs at it.
    static constexpr double kMaxSampleRate = 768000.0;

    // nullptr for a rate below kMinimumSampleRate (the engine's) or above kMaxSampleRate, or
    // when memory runs out.
    static std::unique_ptr<LV2Chorus> create(const PluginVariant& variant, double sampleRate);

    // Unknown indices are ignored.
    void connectPort(std::uint32_t port, void* data);
    // Clears the engine: a host activates before the first run and after a deactivation.
    void activate();
    // Real-time: no allocation, lock or system call. Any length, 0 included; in place allowed.
    void run(std::uint32_t frames);

private:
    explicit LV2Chorus(const PluginVariant& variant);

    float control(std::uint32_t id) const;
    void readControls();

    const PluginVariant& variant_;
    QuavelleDSP engine_;
    std::array<const float*, kParamCount> controls_{};
    const float* enabled_ = nullptr;
    std::array<const float*, 2> inputs_{};
    std::array<float*, kAudioOutputs> outputs_{};
    // The values updateParameters last saw, bit for bit, so a NaN is not a change every run.
    std::array<std::uint32_t, kParamCount> derivedFrom_{};
    bool derivedKnown_ = false;
};

} // namespace Quavelle::LV2
