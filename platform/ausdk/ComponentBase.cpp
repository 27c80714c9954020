#include <AudioToolbox/AUComponent.h>
#include <ausdk/AUException.h>
#include <ausdk/ComponentBase.h>

#include <cstdlib>
#include <new>

namespace ausdk {

ComponentBase::ComponentBase(AudioComponentInstance inInstance) : mComponentInstance(inInstance) {
    const AudioComponent component = AudioComponentInstanceGetComponent(inInstance);
    ThrowQuietIf(component == nullptr, kAudio_ParamError);
    ThrowQuietIf(AudioComponentGetDescription(component, &mComponentDescription) != noErr,
                 kAudio_ParamError);
}

ComponentBase::~ComponentBase() = default;

void ComponentBase::PostConstructor() {}

void ComponentBase::PreDestructor() {}

void* ComponentBase::InstanceStorage(AudioComponentPlugInInstance* block) noexcept {
    return reinterpret_cast<std::byte*>(block) + kInstanceStorageOffset;
}

ComponentBase* ComponentBase::FromPlugIn(void* self) noexcept {
    return self != nullptr ? static_cast<AudioComponentPlugInInstance*>(self)->mObject : nullptr;
}

OSStatus ComponentBase::AP_Open(void* self, AudioComponentInstance compInstance) noexcept {
    auto* block = static_cast<AudioComponentPlugInInstance*>(self);
    if (block == nullptr || block->mObject != nullptr) {
        return kAudio_ParamError;
    }
    try {
        block->mObject = block->mConstruct(InstanceStorage(block), compInstance);
        block->mObject->PostConstructor();
        return noErr;
    } catch (const AUException& e) {
        return e.mError;
    } catch (const std::bad_alloc&) {
        return kAudio_MemFullError;
    } catch (...) {
        return kAudioUnitErr_FailedInitialization;
    }
}

OSStatus ComponentBase::AP_Close(void* self) noexcept {
    auto* block = static_cast<AudioComponentPlugInInstance*>(self);
    if (block == nullptr) {
        return kAudio_ParamError;
    }
    OSStatus status = noErr;
    if (block->mObject != nullptr) {
        try {
            block->mObject->PreDestructor();
        } catch (const AUException& e) {
            status = e.mError;
        } catch (...) {
            status = kAudio_ParamError;
        }
        block->mDestruct(InstanceStorage(block));
    }
    block->~AudioComponentPlugInInstance();
    std::free(block);
    return status;
}

} // namespace ausdk
