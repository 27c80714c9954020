#pragma once

#include "clap/abi/ClapCore.h"

namespace Quavelle::Clap {

// The plug-in record a host calls an instance through, with CLAP's calls and those of every
// extension the instance offers. Each is noexcept: a failure inside answers as a call at the
// wrong time does, and never reaches the host.
Plugin pluginRecord(const PluginDescriptor& descriptor, void* instance);

} // namespace Quavelle::Clap
