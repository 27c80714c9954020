#pragma once

#include <AudioToolbox/AudioComponent.h>

#include <AudioUnitSDK/AUUtility.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace ausdk {

// Root of every component object: it knows its host-side instance and description, and
// provides the open and close routines of the plug-in interface.
class ComponentBase {
public:
    explicit ComponentBase(AudioComponentInstance inInstance);
    virtual ~ComponentBase();

    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Run by AP_Open after construction and by AP_Close before destruction, so that the hooks
    // below may call virtual functions.
    void DoPostConstructor();
    void DoPreDestructor();

    AudioComponentInstance GetComponentInstance() const noexcept { return componentInstance_; }
    AudioComponentDescription GetComponentDescription() const noexcept {
        return componentDescription_;
    }

    // The plug-in interface's Open: constructs the object in the block's storage. When it
    // fails the host still calls Close, which frees the block.
    static OSStatus AP_Open(void* self, AudioComponentInstance compInstance) noexcept;
    // The plug-in interface's Close: destroys the object and frees the block.
    static OSStatus AP_Close(void* self) noexcept;

protected:
    // For subclasses.
    virtual void PostConstructor() {}
    virtual void PreDestructor() {}
    // For the SDK's own classes.
    virtual void PreDestructorInternal() {}

private:
    AudioComponentInstance componentInstance_;
    AudioComponentDescription componentDescription_{};
};

// The block a factory returns: the plug-in interface record the host sees, the hooks that
// build and tear down the component object, and the object's storage.
struct AudioComponentPlugInInstance {
    // First, so that the interface's address is the block's: it is the `self` of every method.
    AudioComponentPlugInInterface mPlugInInterface{};
    void* (*mConstruct)(void* memory, AudioComponentInstance instance){nullptr};
    void (*mDestruct)(void* memory){nullptr};
    // Set by AP_Open once the object exists; Close destroys only an object that was built.
    ComponentBase* mObject{nullptr};
    // The component object is constructed here.
    alignas(std::max_align_t) UInt32 mInstanceStorage{0};
};

// Builds the plug-in interface block for one component class; APMethodLookup supplies the
// selector table (AUBaseLookup for Audio Units).
template <class APMethodLookup, class Implementor> class APFactory {
public:
    static_assert(alignof(Implementor) <= alignof(std::max_align_t),
                  "the instance storage is aligned for max_align_t only");

    static void* Construct(void* memory, AudioComponentInstance instance) {
        return new (memory) Implementor(instance);
    }

    static void Destruct(void* memory) noexcept {
        std::launder(static_cast<Implementor*>(memory))->~Implementor();
    }

    // A block that AP_Close frees; null when memory runs out. The description is not used.
    static AudioComponentPlugInInterface* Factory(const AudioComponentDescription*) noexcept {
        constexpr std::size_t size = std::max(
            sizeof(AudioComponentPlugInInstance),
            offsetof(AudioComponentPlugInInstance, mInstanceStorage) + sizeof(Implementor));
        void* memory = std::malloc(size);
        if (memory == nullptr) {
            return nullptr;
        }
        auto* block = new (memory) AudioComponentPlugInInstance{};
        block->mPlugInInterface = {&ComponentBase::AP_Open, &ComponentBase::AP_Close,
                                   &APMethodLookup::Lookup, nullptr};
        block->mConstruct = &Construct;
        block->mDestruct = &Destruct;
        return &block->mPlugInInterface;
    }
};

} // namespace ausdk

// Defines the bundle's exported, unmangled factory `<Class>Factory`, which Info.plist names
// as "factoryFunction". Use it at global scope with an unqualified class name. Hosts call it
// as an AudioComponentFactoryFunction.
#define AUSDK_COMPONENT_ENTRY(FactoryType, Class)                                                  \
    extern "C" __attribute__((visibility("default"))) void* Class##Factory(                        \
        const AudioComponentDescription* inDesc);                                                  \
    extern "C" void* Class##Factory(const AudioComponentDescription* inDesc) {                     \
        return FactoryType<Class>::Factory(inDesc);                                                \
    }
