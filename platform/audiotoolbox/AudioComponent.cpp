// The component calls of the C API. Nothing here lets an exception reach the caller.

#include "audiotoolbox/ComponentRegistry.h"
#include "audiotoolbox/InstanceTable.h"

#include <AudioToolbox/AUComponent.h>

using Quavelle::Platform::ComponentRegistry;
using Quavelle::Platform::InstanceTable;

namespace {

// Writes what `read` takes from the component through `out`; both must be given.
template <class Value, class Read>
OSStatus answer(AudioComponent component, Value* out, Read read) noexcept {
    // Checked before read runs, so the readers below get a valid reference; on this error *out
    // stays as it was.
    if (component == nullptr || out == nullptr) {
        return kAudio_ParamError;
    }
    *out = read(*component);
    return noErr;
}

} // namespace

extern "C" {

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory) {
    if (inDesc == nullptr || inFactory == nullptr) {
        return nullptr;
    }
    // Adding allocates, and a C caller cannot receive the exception, so running out of memory
    // looks like a refused argument: null.
    try {
        return ComponentRegistry::shared().add(*inDesc, inName, inVersion, inFactory);
    } catch (...) {
        return nullptr;
    }
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent,
                                      const AudioComponentDescription* inDesc) {
    // A null inComponent is valid and starts from the first registration; a walk passes each
    // result back in until it gets null.
    if (inDesc == nullptr) {
        return nullptr;
    }
    try {
        return ComponentRegistry::shared().findNext(inComponent, *inDesc);
    } catch (...) {
        return nullptr;
    }
}

UInt32 AudioComponentCount(const AudioComponentDescription* inDesc) {
    if (inDesc == nullptr) {
        return 0;
    }
    try {
        return ComponentRegistry::shared().count(*inDesc);
    } catch (...) {
        return 0;
    }
}

OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName) {
    // The extra retain gives the caller a reference of its own to release, apart from the one the
    // registry holds.
    return answer(inComponent, outName, [](const OpaqueAudioComponent& component) {
        return static_cast<CFStringRef>(CFRetain(component.name));
    });
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc) {
    return answer(inComponent, outDesc,
                  [](const OpaqueAudioComponent& component) { return component.description; });
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion) {
    return answer(inComponent, outVersion,
                  [](const OpaqueAudioComponent& component) { return component.version; });
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent,
                                   AudioComponentInstance* outInstance) {
    if (inComponent == nullptr || outInstance == nullptr) {
        return kAudio_ParamError;
    }
    *outInstance = nullptr;
    // Once this returns a record, each failure path below has to call Close on it.
    AudioComponentPlugInInterface* plugIn = inComponent->factory(&inComponent->description);
    if (plugIn == nullptr) {
        return kAudioUnitErr_FailedInitialization;
    }
    InstanceTable& table = InstanceTable::shared();
    // The handle goes live before Open, because Open receives it and may already make calls
    // through it.
    const AudioComponentInstance instance = table.open(plugIn, inComponent);
    if (instance == nullptr) {
        plugIn->Close(plugIn);
        return kAudio_MemFullError;
    }
    const OSStatus status = plugIn->Open(plugIn, instance);
    if (status != noErr) {
        // Close releases whatever the factory and a partial Open left behind.
        table.retire(instance);
        plugIn->Close(plugIn);
        table.release(instance);
        return status;
    }
    *outInstance = instance;
    return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
    if (inInstance == nullptr) {
        return kAudio_ParamError;
    }
    InstanceTable& table = InstanceTable::shared();
    // Retiring comes first: it turns away new calls and waits for those inside, so Close does not
    // run while a method is using the plug-in. A second disposal of the same handle finds the
    // generation moved on, for example from 1 to 2, and gets null.
    AudioComponentPlugInInterface* plugIn = table.retire(inInstance);
    if (plugIn == nullptr) {
        return badComponentInstance;
    }
    const OSStatus status = plugIn->Close(plugIn);
    // The slot can be reused from here on, after Close is done.
    table.release(inInstance);
    return status;
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
    // A null handle decodes to generation 0, which is even and so not live.
    const InstanceTable::Entry entry(InstanceTable::shared(), inInstance);
    return entry.component();
}

Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID) {
    // The entry keeps a disposal on another thread waiting until Lookup has returned.
    const InstanceTable::Entry entry(InstanceTable::shared(), inInstance);
    return entry && entry.plugIn()->Lookup(inSelectorID) != nullptr;
}

} // extern "C"
