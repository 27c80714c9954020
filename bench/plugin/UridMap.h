#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace Quavelle::Bench {

// The urid:map feature a host offers its plug-ins: every URI gets a number of its own, from 1.
class UridMap {
public:
    UridMap() = default;
    UridMap(const UridMap&) = delete; // plug-ins hold the address of map_
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri) noexcept;
    const LV2_Feature* feature() const { return &feature_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) noexcept;

    std::vector<std::string> uris_;
    LV2_URID_Map map_{this, &UridMap::mapUri};
    LV2_Feature feature_{LV2_URID__map, &map_};
};

} // namespace Quavelle::Bench
