#pragma once

#include <AudioToolbox/AudioComponent.h>

#include <cstddef>

namespace ausdk {

class ComponentBase;

// The block a factory returns: the plug-in interface record the host sees, the hooks that
// build and tear down the component object, and (at kInstanceStorageOffset) its storage.
struct AudioComponentPlugInInstance {
    AudioComponentPlugInInterface plugInInterface;
    ComponentBase* (*construct)(void* memory, AudioComponentInstance instance);
    void (*destruct)(void* memory);
    // Set by AP_Open once the object exists; null before and after a failed construction.
    ComponentBase* object;
};

// Root of every component object: it knows its host-side instance and description, and
// provides the open and close routines of the plug-in interface.
class ComponentBase {
public:
    static constexpr std::size_t kInstanceStorageOffset =
        (sizeof(AudioComponentPlugInInstance) + alignof(std::max_align_t) - 1) /
        alignof(std::max_align_t) * alignof(std::max_align_t);

    explicit ComponentBase(AudioComponentInstance inInstance);
    virtual ~ComponentBase();

    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Run after construction and before destruction, so that they may call virtual functions.
    virtual void PostConstructor();
    virtual void PreDestructor();

    AudioComponentInstance GetComponentInstance() const noexcept { return componentInstance_; }
    const AudioComponentDescription& GetComponentDescription() const noexcept {
        return componentDescription_;
    }

    // The plug-in interface's Open: constructs the object in the block's storage. When it
    // fails the host still calls Close, which frees the block.
    static OSStatus AP_Open(void* self, AudioComponentInstance compInstance) noexcept;
    // The plug-in interface's Close: destroys the object and frees the block.
    static OSStatus AP_Close(void* self) noexcept;

    // The object behind a plug-in interface record (the `self` of every method), or null.
    static ComponentBase* FromPlugIn(void* self) noexcept;
    static void* InstanceStorage(AudioComponentPlugInInstance* block) noexcept;

private:
    AudioComponentInstance componentInstance_;
    AudioComponentDescription componentDescription_{};
};

} // namespace ausdk
