#include "bench/plugin/UridMap.h"

#include <algorithm>

namespace Quavelle::Bench {

LV2_URID UridMap::map(const char* uri) noexcept {
    const auto found = std::find(uris_.begin(), uris_.end(), uri);
    if (found != uris_.end())
        return static_cast<LV2_URID>(found - uris_.begin() + 1);
    try {
        uris_.emplace_back(uri);
    } catch (...) {
        return 0; // what the feature answers for a URI it cannot map
    }
    return static_cast<LV2_URID>(uris_.size());
}

LV2_URID UridMap::mapUri(LV2_URID_Map_Handle handle, const char* uri) noexcept {
    return static_cast<UridMap*>(handle)->map(uri);
}

} // namespace Quavelle::Bench
