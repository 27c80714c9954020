/*
 * Keeps the list that component registration and lookup share. An addition appends unless the same
 * identity and factory are already there. Searching and counting use the same matching test, so a
 * walk from null meets as many components as the count reports, provided nothing registers in
 * between. The mutex covers each call, not a whole walk; since entries are not removed, a handle
 * from an earlier step still marks its place.
 */
#include "audiotoolbox/ComponentRegistry.h"

namespace Quavelle::Platform {

ComponentRegistry& ComponentRegistry::shared() {
    static ComponentRegistry* const registry = new ComponentRegistry;
    return *registry;
}

AudioComponent ComponentRegistry::add(const AudioComponentDescription& description,
                                      CFStringRef name, UInt32 version,
                                      AudioComponentFactoryFunction factory) {
    const std::lock_guard lock(mutex_);
    for (const auto& component : components_) {
        const AudioComponentDescription& known = component->description;
        // Flags, name and version are not compared, so a repeat that differs in them gets the
        // first registration with its old values.
        if (component->factory == factory && known.componentType == description.componentType &&
            known.componentSubType == description.componentSubType &&
            known.componentManufacturer == description.componentManufacturer) {
            return component.get();
        }
    }
    auto component = std::make_unique<OpaqueAudioComponent>();
    component->description = description;
    // The mask has a meaning in queries, not in a registered component.
    component->description.componentFlagsMask = 0;
    // There must be a string object even when no name is given, because AudioComponentCopyName
    // passes it to CFRetain, which does not accept null.
    component->name =
        name != nullptr ? static_cast<CFStringRef>(CFRetain(name))
                        : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    component->version = version;
    component->factory = factory;
    components_.push_back(std::move(component));
    return components_.back().get();
}

AudioComponent ComponentRegistry::findNext(AudioComponent previous,
                                           const AudioComponentDescription& query) {
    const std::lock_guard lock(mutex_);
    auto it = components_.begin();
    if (previous != nullptr) {
        while (it != components_.end() && it->get() != previous) {
            ++it;
        }
        // A handle that is not in the list ends the walk instead of restarting it.
        if (it == components_.end()) {
            return nullptr;
        }
        ++it;
    }
    for (; it != components_.end(); ++it) {
        if (matches((*it)->description, query)) {
            return it->get();
        }
    }
    return nullptr;
}

UInt32 ComponentRegistry::count(const AudioComponentDescription& query) {
    const std::lock_guard lock(mutex_);
    UInt32 n = 0;
    for (const auto& component : components_) {
        n += matches(component->description, query) ? 1 : 0;
    }
    return n;
}

bool ComponentRegistry::matches(const AudioComponentDescription& component,
                                const AudioComponentDescription& query) noexcept {
    const auto fieldMatches = [](OSType have, OSType want) { return want == 0 || want == have; };
    if (!fieldMatches(component.componentType, query.componentType) ||
        !fieldMatches(component.componentSubType, query.componentSubType) ||
        !fieldMatches(component.componentManufacturer, query.componentManufacturer)) {
        return false;
    }
    const UInt32 mask = query.componentFlagsMask;
    // Only the flags in the mask count: with mask 2 and query flags 2, component flags 6 pass and
    // 4 fail. A zero mask lets every combination through this test.
    if ((component.componentFlags & mask) != (query.componentFlags & mask)) {
        return false;
    }
    // An unsearchable component is found only by its exact identity.
    const bool exact =
        query.componentType != 0 && query.componentSubType != 0 && query.componentManufacturer != 0;
    return exact || (component.componentFlags & kAudioComponentFlag_Unsearchable) == 0;
}

} // namespace Quavelle::Platform
