#include "cf/BundleRegistry.h"

namespace Quavelle::CF {

BundleRegistry& BundleRegistry::shared() {
    // Never destroyed: loaded bundles stay reachable until the process ends.
    static auto* registry = new BundleRegistry;
    return *registry;
}

void BundleRegistry::forget(const Bundle* bundle) {
    std::lock_guard lock(mutex_);
    // A new bundle may already have replaced a dying one for the same folder.
    if (auto found = byPath_.find(bundle->path());
        found != byPath_.end() && found->second == bundle) {
        byPath_.erase(found);
    }
}

void BundleRegistry::addLoaded(Bundle* bundle) {
    bundle->retain();
    std::lock_guard lock(mutex_);
    loaded_.push_back(bundle);
}

Bundle* BundleRegistry::loadedWithIdentifier(const String& identifier) {
    std::lock_guard lock(mutex_);
    for (Bundle* bundle : loaded_) {
        const String* candidate = bundle->identifier();
        if (candidate != nullptr && candidate->equals(identifier)) {
            return bundle;
        }
    }
    return nullptr;
}

Bundle* BundleRegistry::loadedWithLinkMap(const link_map* map) {
    std::lock_guard lock(mutex_);
    for (Bundle* bundle : loaded_) {
        if (bundle->linkMap() == map) {
            return bundle;
        }
    }
    return nullptr;
}

} // namespace Quavelle::CF
