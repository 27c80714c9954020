// The component calls of the C API. Nothing here lets an exception reach the caller.

#include "audiotoolbox/ComponentInstanceRecord.h"
#include "audiotoolbox/ComponentRegistry.h"

#include <AudioToolbox/AUComponent.h>

#include <new>

using Quavelle::Platform::ComponentRegistry;

extern "C" {

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory) {
    if (inDesc == nullptr || inFactory == nullptr) {
        return nullptr;
    }
    try {
        return ComponentRegistry::shared().add(*inDesc, inName, inVersion, inFactory);
    } catch (...) {
        return nullptr;
    }
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent,
                                      const AudioComponentDescription* inDesc) {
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
    if (inComponent == nullptr || outName == nullptr) {
        return kAudio_ParamError;
    }
    *outName = static_cast<CFStringRef>(CFRetain(inComponent->name));
    return noErr;
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc) {
    if (inComponent == nullptr || outDesc == nullptr) {
        return kAudio_ParamError;
    }
    *outDesc = inComponent->description;
    return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion) {
    if (inComponent == nullptr || outVersion == nullptr) {
        return kAudio_ParamError;
    }
    *outVersion = inComponent->version;
    return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent,
                                   AudioComponentInstance* outInstance) {
    if (inComponent == nullptr || outInstance == nullptr) {
        return kAudio_ParamError;
    }
    *outInstance = nullptr;
    auto* record = new (std::nothrow) ComponentInstanceRecord;
    if (record == nullptr) {
        return kAudio_MemFullError;
    }
    AudioComponentPlugInInterface* plugIn = inComponent->factory(&inComponent->description);
    if (plugIn == nullptr) {
        delete record;
        return kAudioUnitErr_FailedInitialization;
    }
    record->plugIn = plugIn;
    record->component = inComponent;
    const OSStatus status = plugIn->Open(plugIn, record);
    if (status != noErr) {
        // Close releases whatever the factory and a partial Open left behind.
        plugIn->Close(plugIn);
        delete record;
        return status;
    }
    *outInstance = record;
    return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
    if (inInstance == nullptr) {
        return kAudio_ParamError;
    }
    const OSStatus status = inInstance->plugIn->Close(inInstance->plugIn);
    delete inInstance;
    return status;
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
    return inInstance != nullptr ? inInstance->component : nullptr;
}

Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID) {
    if (inInstance == nullptr) {
        return false;
    }
    return inInstance->plugIn->Lookup(inSelectorID) != nullptr;
}

} // extern "C"
