/*
 * Finds the binary in a bundle, opens it, runs its entry point and takes its factory, stopping at
 * the first step that fails with the reason in error_. A failed constructor body still leaves a
 * complete object, so the destructor undoes just the steps that were reached.
 */
#include "VST3Module.h"

#include <dlfcn.h>
#include <sys/utsname.h>

namespace Quavelle::Test {

// The folder comes from the running machine's own name, so on x86_64 a bundle Foo.vst3 gives
// Foo.vst3/Contents/x86_64-linux/Foo.so.
std::filesystem::path VST3Module::binaryOf(const std::filesystem::path& bundle) {
    utsname system{};
    uname(&system);
    return bundle / "Contents" / (std::string(system.machine) + "-linux") /
           (bundle.stem().string() + ".so");
}

VST3Module::VST3Module(const std::filesystem::path& bundle) {
    handle_ = dlopen(binaryOf(bundle).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error_ = dlerror();
        return;
    }
    using Entry = bool (*)(void*);
    using Factory = VST3::IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry>(symbol("ModuleEntry"));
    const auto getFactory = reinterpret_cast<Factory>(symbol("GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr || symbol("ModuleExit") == nullptr) {
        error_ = "the binary lacks an entry point";
        return;
    }
    entered_ = entry(handle_);
    if (!entered_) {
        error_ = "ModuleEntry failed";
        return;
    }
    const auto factory = Ref<VST3::IPluginFactory>::adopt(getFactory());
    factory_ = factory.query<VST3::IPluginFactory3>();
    if (!factory_)
        error_ = "no IPluginFactory3";
}

VST3Module::~VST3Module() {
    // The factory's code lives in the binary, so its reference must go before ModuleExit and
    // dlclose.
    factory_.reset();
    if (handle_ == nullptr)
        return;
    using Exit = bool (*)();
    // ModuleExit pairs with a successful ModuleEntry, so entered_ guards it.
    if (const auto exit = reinterpret_cast<Exit>(symbol("ModuleExit")); exit != nullptr && entered_)
        exit();
    dlclose(handle_);
}

void* VST3Module::symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

} // namespace Quavelle::Test
