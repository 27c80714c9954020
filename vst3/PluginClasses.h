#pragma once

#include "formats/PluginVariant.h"
#include "vst3/interfaces/Base.h"

#include <cstdint>
#include <span>
#include <string>

namespace Quavelle::VST3 {

// The classes the module's factory offers, in its order: a processor for each plug-in
// (stereo; mono in, stereo out), then the controller both share. The factory and the module's
// description (moduleinfo.json) both read this.
struct PluginClass {
    Uid uid;
    // kVstAudioEffectClass or kVstComponentControllerClass.
    const char* category = "";
    std::string name;
    // The plug-in a processor runs; null for the controller.
    const PluginVariant* variant = nullptr;
    std::uint32_t classFlags = 0;
    // Where hosts file the plug-in: "Fx|Modulation" for a chorus.
    const char* subCategories = "";
};

class PluginClasses {
public:
    static std::span<const PluginClass> all();
    static const PluginClass& controller();
    // The one with this identifier, or null.
    static const PluginClass* find(const char* uid);

    // The version every class gives, and the format's version its interfaces follow.
    static const char* version();
    static const char* sdkVersion();
};

} // namespace Quavelle::VST3
