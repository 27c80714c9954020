#pragma once

#include "clap/abi/ClapCore.h"

namespace Quavelle::Clap {

// The one plug-in factory: the stereo and the mono-in plug-in, under the identity every format
// we own shares (each one's ID is the URI base and its variant's suffix).
class ClapFactory {
public:
    static const PluginFactory& factory();
};

} // namespace Quavelle::Clap
