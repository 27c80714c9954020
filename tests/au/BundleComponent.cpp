/*
 * Registers the bundle folder with the component system, then finds the effect by type, subtype
 * and manufacturer. Both results live in function-local statics, so the work happens on the first
 * call and a failed registration stays null for the rest of the process.
 */
#include "BundleComponent.h"

#include "resources/QuavelleComponentInfo.h"

#include <AudioToolbox/AudioComponentBundle.h>
#include <CoreFoundation/CFRef.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Quavelle::Test {

const char* bundlePath() {
    static const std::string path = [] {
        // realpath fails when the folder does not exist; the unresolved path is then returned
        // instead.
        char resolved[PATH_MAX];
        return std::string(realpath(QUAVELLE_BUNDLE_DIR, resolved) ? resolved
                                                                   : QUAVELLE_BUNDLE_DIR);
    }();
    return path.c_str();
}

AudioComponent bundleComponent() {
    static const AudioComponent component = [] {
        const char* path = QUAVELLE_BUNDLE_DIR;
        const CFRef url(CFURLCreateFromFileSystemRepresentation(
                            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path),
                            CFIndex(std::strlen(path)), true),
                        kCFAdopt);
        UInt32 count = 0;
        const OSStatus status = QAudioComponentRegisterBundle(url.get(), &count);
        // Exactly one component must come out of the bundle, otherwise the lookup below is not
        // attempted.
        if (status != noErr || count != 1)
            return AudioComponent(nullptr);
        const AudioComponentDescription description{kComponentType, kComponentSubtype,
                                                    kComponentManufacturer, 0, 0};
        return AudioComponentFindNext(nullptr, &description);
    }();
    return component;
}

} // namespace Quavelle::Test
