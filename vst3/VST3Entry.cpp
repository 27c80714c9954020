// The module's exported entry points, all a host looks up: the factory, and on Linux the
// calls after loading and before unloading.

#include "vst3/VST3Factory.h"

// Each host's load of the module calls it; nothing needs doing.
extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void*) noexcept {
    return true;
}

extern "C" __attribute__((visibility("default"))) bool ModuleExit() noexcept {
    return true;
}

// The factory, retained for the caller.
extern "C" __attribute__((visibility("default"))) Quavelle::VST3::IPluginFactory*
GetPluginFactory() noexcept {
    Quavelle::VST3::VST3Factory& factory = Quavelle::VST3::VST3Factory::shared();
    factory.addRef();
    return &factory;
}
