// The binary's one exported symbol: CLAP's entry point, through which a host reaches the
// plug-in factory.

#include "clap/ClapFactory.h"

#include <cstring>
#include <mutex>

namespace {

using namespace Quavelle::Clap;

// A host should pair each init with one deinit, but calls may nest (a wrapper loading the same
// binary): the factory is there while any init holds.
std::mutex gInitMutex;
unsigned gInitCount = 0;

bool init(const char*) noexcept {
    try {
        const std::lock_guard lock(gInitMutex);
        ++gInitCount;
        return true;
    } catch (...) {
        return false;
    }
}

void deinit() noexcept {
    try {
        const std::lock_guard lock(gInitMutex);
        if (gInitCount > 0)
            --gInitCount;
    } catch (...) {
        // A lock that cannot be taken leaves the count as it was.
    }
}

const void* factory(const char* id) noexcept {
    try {
        const std::lock_guard lock(gInitMutex);
        if (gInitCount == 0 || id == nullptr || std::strcmp(id, kPluginFactoryId) != 0)
            return nullptr;
        return &ClapFactory::factory();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" __attribute__((visibility("default")))
const PluginEntry clap_entry = {kImplementedVersion, init, deinit, factory};
