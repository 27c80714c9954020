#pragma once

#include <AudioToolbox/AudioComponent.h>

#include <memory>
#include <mutex>
#include <vector>

// A registered component. Registrations last for the life of the process, so an
// AudioComponent handle never dangles.
struct OpaqueAudioComponent {
    AudioComponentDescription description{};
    CFStringRef name = nullptr; // retained
    UInt32 version = 0;
    AudioComponentFactoryFunction factory = nullptr;
};

namespace Quavelle::Platform {

// The process's table of registered components, in registration order.
class ComponentRegistry {
public:
    // The one registry; it is never destroyed, so handles stay valid during exit.
    static ComponentRegistry& shared();

    // A second registration of the same description and factory returns the first.
    AudioComponent add(const AudioComponentDescription& description, CFStringRef name,
                       UInt32 version, AudioComponentFactoryFunction factory);
    // The first match after `previous` (or from the start when it is null).
    AudioComponent findNext(AudioComponent previous, const AudioComponentDescription& query);
    UInt32 count(const AudioComponentDescription& query);

private:
    static bool matches(const AudioComponentDescription& component,
                        const AudioComponentDescription& query) noexcept;

    std::mutex mutex_;
    std::vector<std::unique_ptr<OpaqueAudioComponent>> components_;
};

} // namespace Quavelle::Platform
