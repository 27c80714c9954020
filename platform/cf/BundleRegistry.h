#pragma once

#include "cf/Bundle.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quavelle::CF {

// The process's bundles: one live bundle per folder (held without a reference, so a bundle
// can die), and the bundles with loaded executables (held with one, so they never do).
class BundleRegistry {
public:
    static BundleRegistry& shared();

    // The live bundle for `path`, retained, or else a new one made by `make` and registered
    // (nullptr when `make` fails). `make` runs under the registry's lock.
    template <class Make> Bundle* findOrCreate(const std::string& path, Make make) {
        std::lock_guard lock(mutex_);
        if (auto found = byPath_.find(path); found != byPath_.end() && found->second->tryRetain()) {
            return found->second;
        }
        Bundle* bundle = make();
        if (bundle != nullptr) {
            byPath_[path] = bundle;
        }
        return bundle;
    }

    // Called as a bundle dies.
    void forget(const Bundle* bundle);
    // Keeps a bundle whose executable has just been loaded alive for good.
    void addLoaded(Bundle* bundle);

    // Among loaded bundles; not retained.
    Bundle* loadedWithIdentifier(const String& identifier);
    Bundle* loadedWithLinkMap(const link_map* map);

private:
    BundleRegistry() = default;

    std::mutex mutex_;
    std::unordered_map<std::string, Bundle*> byPath_;
    std::vector<Bundle*> loaded_;
};

} // namespace Quavelle::CF
