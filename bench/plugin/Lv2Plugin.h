#pragma once

#include "bench/plugin/ControlSetting.h"
#include "bench/plugin/Lv2World.h"
#include "bench/plugin/PortBuffers.h"
#include "bench/plugin/TimedPlugin.h"
#include "bench/plugin/UridMap.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Quavelle::Bench {

// An LV2 plug-in as a host runs it through lilv. It is offered urid:map, and refused when it
// requires any other feature. Event ports get an empty input sequence and an output buffer
// whose capacity is given back before every call; an optional port of another kind is left
// unconnected.
class Lv2Plugin final : public TimedPlugin {
public:
    Lv2Plugin(std::string name, const Lv2World& world, const std::string& uri,
              const std::vector<ControlSetting>& settings, double sampleRate,
              std::uint32_t maxBlock);
    ~Lv2Plugin() override;

    double time(const MusicInput& music, Cell cell) override;

private:
    static constexpr std::size_t kEventCapacity = 8192; // bytes of an output sequence's body

    void connectPorts(const Lv2World& world, const LilvPlugin* plugin, std::uint32_t maxBlock);

    UridMap map_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    LV2_Atom_Sequence eventsIn_{};
    std::vector<LV2_Atom_Sequence> eventsOut_; // whole records, for their alignment
    LV2_URID chunk_ = 0;
    PortBuffers ports_;
};

} // namespace Quavelle::Bench
