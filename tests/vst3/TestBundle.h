#pragma once

#include "VST3Module.h"
#include "formats/PluginVariant.h"
#include "vst3/interfaces/Base.h"

#include <string>

namespace Quavelle::Test {

// The build's bundle, loaded once for the test program as a host loads it.
const VST3Module& testModule();

// A class ID from its 32 hexadecimal digits, as cmake/Identity.cmake writes them.
VST3::Uid uidFromHex(const std::string& hex);

// The two plug-ins, as the tests run them.
struct PluginCase {
    const char* name;
    const PluginVariant* variant;
    const char* uidHex;
    VST3::Uid uid() const { return uidFromHex(uidHex); }
};

inline const PluginCase kPluginCases[] = {
    {"stereo", &kVariants[0], QUAVELLE_VST3_STEREO_UID},
    {"monoIn", &kVariants[1], QUAVELLE_VST3_MONO_UID},
};

inline void PrintTo(const PluginCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace Quavelle::Test
