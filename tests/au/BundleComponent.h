#pragma once

#include <AudioToolbox/AudioComponent.h>

namespace Quavelle::Test {

// The effect as the build's bundle registers it (QUAVELLE_BUNDLE_DIR), registered once per
// process the way a host registers the bundles it finds; null when that fails.
AudioComponent bundleComponent();

// The bundle folder with symbolic links resolved.
const char* bundlePath();

} // namespace Quavelle::Test
