#pragma once

#include "bench/plugin/ControlSetting.h"
#include "bench/plugin/PortBuffers.h"
#include "bench/plugin/TimedPlugin.h"

#include <ladspa.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Quavelle::Bench {

// A LADSPA plug-in, found by its label in a plug-in library, as a LADSPA host runs it.
class LadspaPlugin final : public TimedPlugin {
public:
    LadspaPlugin(std::string name, const std::string& library, const std::string& label,
                 const std::vector<ControlSetting>& settings, double sampleRate,
                 std::uint32_t maxBlock);
    ~LadspaPlugin() override;

    double time(const MusicInput& music, Cell cell) override;

private:
    void* library_ = nullptr;
    const LADSPA_Descriptor* descriptor_ = nullptr;
    LADSPA_Handle handle_ = nullptr;
    std::vector<LADSPA_Data> controls_;
    PortBuffers ports_;
};

} // namespace Quavelle::Bench
