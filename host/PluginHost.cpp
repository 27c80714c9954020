/*
 * Registers a plug-in bundle with the component system and remembers the first component that
 * registration added. The constructor lists the registry before registering and again after, and
 * keeps the newcomer in found_. It throws if there is none, so description, name, version and open
 * can rely on found_ being set. forOption picks the bundle, falling back on defaultBundle's search
 * when the option is empty.
 */
#include "host/PluginHost.h"

#include "host/CFText.h"
#include "host/CodeText.h"
#include "host/HostError.h"

#include <AudioToolbox/AudioComponentBundle.h>
#include <CoreFoundation/CFRef.h>

#include <algorithm>
#include <system_error>

namespace Quavelle::Host {

namespace {

// The zeroed description matches every component, and passing the previous match back in continues
// the walk until null.
std::vector<AudioComponent> registeredComponents() {
    const AudioComponentDescription any{};
    std::vector<AudioComponent> components;
    for (AudioComponent c = AudioComponentFindNext(nullptr, &any); c;
         c = AudioComponentFindNext(c, &any))
        components.push_back(c);
    return components;
}

// Linux keeps the path of the running program in this link. A failure gives an empty path, which
// defaultBundle tests for, not an exception.
std::filesystem::path runningExecutable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

} // namespace

PluginHost::PluginHost(const std::filesystem::path& bundle) : bundle_(bundle) {
    if (!std::filesystem::is_directory(bundle))
        throw HostError("no plug-in bundle at '" + bundle.string() + "'");
    const std::string path = bundle.string();
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
                            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()),
                            static_cast<CFIndex>(path.size()), true),
                        kCFAdopt);
    // The registry offers no per-bundle query, so the new components are the ones that were not
    // there before.
    const std::vector<AudioComponent> before = registeredComponents();
    UInt32 count = 0;
    const OSStatus status = QAudioComponentRegisterBundle(url.get(), &count);
    if (status != noErr)
        throw HostError("cannot load the plug-in '" + path + "': " + statusText(status));
    // Handles are compared by identity. If the bundle added several components, the first in
    // registry order is used.
    for (AudioComponent c : registeredComponents()) {
        if (std::find(before.begin(), before.end(), c) == before.end()) {
            found_ = c;
            break;
        }
    }
    if (!found_)
        throw HostError("the plug-in '" + path + "' provides no audio component");
}

// The first candidate that is a directory wins, so the order in which they are added is the order
// of preference. For an executable /opt/q/bin/tool the last two are /opt/q/Quavelle.component and
// /opt/q/bin/Quavelle.component.
std::filesystem::path PluginHost::defaultBundle() {
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path executable = runningExecutable();
#ifdef QUAVELLE_INSTALLED_PLUGIN
    if (!executable.empty())
        candidates.push_back(
            (executable.parent_path() / QUAVELLE_INSTALLED_PLUGIN).lexically_normal());
#endif
#ifdef QUAVELLE_DEFAULT_PLUGIN
    candidates.emplace_back(QUAVELLE_DEFAULT_PLUGIN);
#endif
    if (!executable.empty()) {
        candidates.push_back(executable.parent_path().parent_path() / "Quavelle.component");
        candidates.push_back(executable.parent_path() / "Quavelle.component");
    }
    std::string looked;
    for (const auto& candidate : candidates) {
        if (std::filesystem::is_directory(candidate))
            return candidate;
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    throw HostError("no plug-in found (looked for " + looked + "); build it or pass --plugin PATH");
}

PluginHost PluginHost::forOption(const std::string& pluginOption) {
    return PluginHost(pluginOption.empty() ? defaultBundle() : std::filesystem::path(pluginOption));
}

AudioComponentDescription PluginHost::description() const {
    AudioComponentDescription description{};
    AudioComponentGetDescription(found_, &description);
    return description;
}

// A component whose name cannot be copied gives an empty string, not an error.
std::string PluginHost::name() const {
    CFRef<CFStringRef> name;
    if (AudioComponentCopyName(found_, name.receive()) != noErr)
        return {};
    return textOf(name.get());
}

UInt32 PluginHost::version() const {
    UInt32 version = 0;
    AudioComponentGetVersion(found_, &version);
    return version;
}

} // namespace Quavelle::Host
