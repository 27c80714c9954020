/*
 * Opens and closes a component instance for the host, around an instance block that holds the C++
 * object's storage and the functions that construct and destroy it. AP_Open constructs the object
 * in the block, runs its post-constructor step and only then publishes it as mObject. AP_Close
 * runs the pre-destructor steps, destroys the object and frees the block. Exceptions from either
 * become status codes.
 */
#include <AudioToolbox/AUComponent.h>

#include <AudioUnitSDK/AUUtility.h>
#include <AudioUnitSDK/ComponentBase.h>

#include <cstdlib>
#include <new>

namespace ausdk {
namespace {

// The status to report for the exception being handled; `otherwise` for one of no known kind.
OSStatus statusOfCurrentException(OSStatus otherwise) noexcept {
    // Rethrowing lets the handlers sort the exception by type. With no exception being handled,
    // the throw would end the process, so call this only from a catch block.
    try {
        throw;
    } catch (const AUException& e) {
        return e.mError;
    } catch (const std::bad_alloc&) {
        return kAudio_MemFullError;
    } catch (...) {
        return otherwise;
    }
}

} // namespace

ComponentBase::ComponentBase(AudioComponentInstance inInstance) : componentInstance_(inInstance) {
    const AudioComponent component = AudioComponentInstanceGetComponent(inInstance);
    ThrowQuietIf(component == nullptr, kAudio_ParamError);
    ThrowQuietIf(AudioComponentGetDescription(component, &componentDescription_) != noErr,
                 kAudio_ParamError);
}

ComponentBase::~ComponentBase() = default;

void ComponentBase::DoPostConstructor() {
    PostConstructor();
}

void ComponentBase::DoPreDestructor() {
    PreDestructor();
    PreDestructorInternal();
}

OSStatus ComponentBase::AP_Open(void* self, AudioComponentInstance compInstance) noexcept {
    auto* block = static_cast<AudioComponentPlugInInstance*>(self);
    if (block == nullptr || block->mObject != nullptr) {
        return kAudio_ParamError;
    }
    // Stays null if mConstruct throws, which tells the handler below that there is no object to
    // destroy.
    void* object = nullptr;
    try {
        object = block->mConstruct(&block->mInstanceStorage, compInstance);
        static_cast<ComponentBase*>(object)->DoPostConstructor();
        block->mObject = static_cast<ComponentBase*>(object);
        return noErr;
    } catch (...) {
        if (object != nullptr) {
            block->mDestruct(&block->mInstanceStorage);
        }
        return statusOfCurrentException(kAudioUnitErr_FailedInitialization);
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
            block->mObject->DoPreDestructor();
        } catch (...) {
            status = statusOfCurrentException(kAudio_ParamError);
        }
        // The object is destroyed even when a pre-destructor step threw.
        block->mDestruct(&block->mInstanceStorage);
    }
    // The block is destroyed and freed by hand, so it must have come from malloc; self is dangling
    // afterwards.
    block->~AudioComponentPlugInInstance();
    std::free(block);
    return status;
}

} // namespace ausdk
