/*
 * Finds the built bundle, registers it with the audio component system and looks up its effect.
 * Both results are kept in function-local statics, so the work is done once per process, and a
 * failed registration is remembered as null too.
 */
#include "EffectBundle.h"

#include "au/QuavelleComponentInfo.h"

#include <AudioToolbox/AudioComponentBundle.h>

#include <filesystem>

namespace Quavelle::test {

const std::string& effectBundlePath() {
    // canonical() throws if the folder does not exist.
    static const std::string path = std::filesystem::canonical(QUAVELLE_BUNDLE_DIR).string();
    return path;
}

AudioComponent effectComponent() {
    static const AudioComponent component = [] {
        const std::string& path = effectBundlePath();
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()),
            true);
        UInt32 count = 0;
        const OSStatus status = QAudioComponentRegisterBundle(url, &count);
        CFRelease(url);
        // Exactly one component is expected; any other count is treated as failure.
        if (status != noErr || count != 1)
            return AudioComponent(nullptr);
        const AudioComponentDescription description{kComponentType, kComponentSubtype,
                                                    kComponentManufacturer, 0, 0};
        return AudioComponentFindNext(nullptr, &description);
    }();
    return component;
}

} // namespace Quavelle::test
