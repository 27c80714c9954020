/*
 * Runs a plug-in instance from opening to closing. AP_Open constructs the C++ object in storage
 * within the instance block, and AP_Close destroys it and frees the block. The block's object
 * pointer tells both whether an object exists. Exceptions from construction and from the two hooks
 * are turned into status codes.
 */
#include <AudioToolbox/AUComponent.h>
#include <ausdk/AUException.h>
#include <ausdk/ComponentBase.h>

#include <cstdlib>
#include <new>

namespace ausdk {

ComponentBase::ComponentBase(AudioComponentInstance inInstance) : componentInstance_(inInstance) {
    const AudioComponent component = AudioComponentInstanceGetComponent(inInstance);
    // Throwing abandons the construction; AP_Open's handler returns the code.
    ThrowQuietIf(component == nullptr, kAudio_ParamError);
    ThrowQuietIf(AudioComponentGetDescription(component, &componentDescription_) != noErr,
                 kAudio_ParamError);
}

ComponentBase::~ComponentBase() = default;

void ComponentBase::PostConstructor() {}

void ComponentBase::PreDestructor() {}

void* ComponentBase::InstanceStorage(AudioComponentPlugInInstance* block) noexcept {
    // The offset counts bytes, hence the cast before adding.
    return reinterpret_cast<std::byte*>(block) + kInstanceStorageOffset;
}

ComponentBase* ComponentBase::FromPlugIn(void* self) noexcept {
    return self != nullptr ? static_cast<AudioComponentPlugInInstance*>(self)->object : nullptr;
}

OSStatus ComponentBase::AP_Open(void* self, AudioComponentInstance compInstance) noexcept {
    auto* block = static_cast<AudioComponentPlugInInstance*>(self);
    // A block that already holds an object can't be opened again.
    if (block == nullptr || block->object != nullptr) {
        return kAudio_ParamError;
    }
    try {
        block->object = block->construct(InstanceStorage(block), compInstance);
        // Runs after object is set, so if it throws, AP_Close still finds the object and destroys
        // it.
        block->object->PostConstructor();
        return noErr;
    } catch (const AUException& e) {
        return e.error;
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
    if (block->object != nullptr) {
        try {
            block->object->PreDestructor();
        } catch (const AUException& e) {
            status = e.error;
        } catch (...) {
            status = kAudio_ParamError;
        }
        // Reached even when PreDestructor failed; its error is only reported.
        block->destruct(InstanceStorage(block));
    }
    // The block is released with free, which runs no destructor, so it is called by hand first.
    block->~AudioComponentPlugInInstance();
    std::free(block);
    return status;
}

} // namespace ausdk
