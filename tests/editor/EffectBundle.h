#pragma once

#include <AudioToolbox/AudioComponent.h>

#include <string>

namespace Quavelle::test {

// The effect of the bundle this build produced (QUAVELLE_BUNDLE_DIR), registered once per
// process the way a host registers the bundles it finds; null when that fails.
AudioComponent effectComponent();

// The bundle folder with symbolic links resolved.
const std::string& effectBundlePath();

} // namespace Quavelle::test
