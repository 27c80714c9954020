#pragma once

#include <ausdk/ComponentBase.h>

#include <cstdlib>
#include <new>

namespace ausdk {

// Builds the plug-in interface block for one component class; Lookup supplies the selector
// table (AUBaseLookup for Audio Units).
template <class Lookup, class Implementor> class APFactory {
public:
    static_assert(alignof(Implementor) <= alignof(std::max_align_t),
                  "the instance storage is aligned for max_align_t only");

    // A block that AP_Close frees; null when memory runs out. The description is not used.
    static AudioComponentPlugInInterface* Factory(const AudioComponentDescription*) noexcept {
        void* memory = std::malloc(ComponentBase::kInstanceStorageOffset + sizeof(Implementor));
        if (memory == nullptr) {
            return nullptr;
        }
        auto* block = new (memory) AudioComponentPlugInInstance{
            {&ComponentBase::AP_Open, &ComponentBase::AP_Close, &Lookup::Lookup, nullptr},
            &Construct,
            &Destruct,
            nullptr};
        return &block->plugInInterface;
    }

    static ComponentBase* Construct(void* memory, AudioComponentInstance instance) {
        return new (memory) Implementor(instance);
    }

    static void Destruct(void* memory) noexcept {
        std::launder(static_cast<Implementor*>(memory))->~Implementor();
    }
};

} // namespace ausdk

// Defines the bundle's exported, unmangled factory `<Class>Factory`, which Info.plist names
// as "factoryFunction". Use it at global scope with an unqualified class name. Its type is
// exactly AudioComponentFactoryFunction, the type through which hosts call it.
#define AUSDK_COMPONENT_ENTRY(FactoryType, Class)                                                  \
    extern "C" __attribute__((visibility("default")))                                              \
    AudioComponentPlugInInterface* Class##Factory(const AudioComponentDescription* inDesc);        \
    extern "C" AudioComponentPlugInInterface* Class##Factory(                                      \
        const AudioComponentDescription* inDesc) {                                                 \
        return FactoryType<Class>::Factory(inDesc);                                                \
    }
