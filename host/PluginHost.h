#pragma once

#include "host/UnitHandle.h"

#include <AudioToolbox/AudioToolbox.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Quavelle::Host {

// A plug-in bundle registered with the component system, and the component it provides.
class PluginHost {
public:
    // Registers the bundle's components; HostError when the bundle is missing, malformed or
    // provides none.
    explicit PluginHost(const std::filesystem::path& bundle);

    // The bundle installed with the running executable (<prefix>/lib/quavelle beside its bin),
    // else the one the build produced: at the path the build put it, else beside the folder of
    // the running executable, or in it. HostError naming the places looked at when none is there.
    static std::filesystem::path defaultBundle();

    // The bundle a --plugin option names, or the default one when it is empty.
    static PluginHost forOption(const std::string& pluginOption);

    const std::filesystem::path& bundlePath() const { return bundle_; }
    AudioComponentDescription description() const;
    std::string name() const;
    UInt32 version() const;

    UnitHandle open() const { return UnitHandle(found_); }

private:
    std::filesystem::path bundle_;
    AudioComponent found_ = nullptr;
};

} // namespace Quavelle::Host
