/*
 * Holds the source of an input, either a connected upstream unit or a render callback, and pulls
 * slices of audio from it. Setting one kind of source drops the other, and a null source leaves
 * the input with none, so that a pull reports no connection. Whatever the source delivers is
 * checked before the pull succeeds.
 */
#include <AudioToolbox/AUComponent.h>

#include <AudioUnitSDK/AUInputElement.h>

namespace ausdk {

AUInputElement::AUInputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

void AUInputElement::SetConnection(const AudioUnitConnection& connection) noexcept {
    connection_ = connection;
    inputProc_ = nullptr;
    inputProcRefCon_ = nullptr;
    inputType_ = connection.sourceAudioUnit != nullptr ? InputType::Connection : InputType::None;
}

void AUInputElement::SetInputCallback(AURenderCallback proc, void* refCon) noexcept {
    connection_ = AudioUnitConnection{};
    inputProc_ = proc;
    inputProcRefCon_ = refCon;
    inputType_ = proc != nullptr ? InputType::Callback : InputType::None;
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioActionFlags,
                                   const AudioTimeStamp& inTimeStamp, AudioUnitElement inElement,
                                   UInt32 frames) noexcept {
    OSStatus status = kAudioUnitErr_NoConnection;
    AudioBufferList* list = nullptr;
    if (HasConnection()) {
        // The upstream unit renders into memory of its own and hands back its pointers.
        list = &PrepareNullBuffer(frames);
        status = AudioUnitRender(connection_.sourceAudioUnit, &ioActionFlags, &inTimeStamp,
                                 connection_.sourceOutputNumber, frames, list);
    } else if (IsCallback()) {
        // A callback is offered this element's own memory to fill, unlike a connection, which
        // starts from null pointers.
        list = &PrepareBuffer(frames);
        status =
            inputProc_(inputProcRefCon_, &ioActionFlags, &inTimeStamp, inElement, frames, list);
    }
    // Also covers an input without a source, so the list is set whenever the checks below are
    // reached.
    if (status != noErr) {
        return status;
    }
    // The source may repoint the buffers; they must still cover the slice.
    if (list->mNumberBuffers != NumberBuffers()) {
        return kAudio_ParamError;
    }
    // The least each buffer must hold: 512 frames of 4 bytes need 2048. A larger size is accepted.
    const UInt32 bytes = frames * GetStreamFormat().mBytesPerFrame;
    for (UInt32 i = 0; i < list->mNumberBuffers; ++i) {
        if (list->mBuffers[i].mData == nullptr) {
            return kAudioUnitErr_InvalidPropertyValue;
        }
        if (list->mBuffers[i].mDataByteSize < bytes) {
            return kAudio_ParamError;
        }
    }
    return noErr;
}

} // namespace ausdk
