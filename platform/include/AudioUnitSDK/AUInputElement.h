#pragma once

#include <AudioUnitSDK/AUScopeElement.h>

namespace ausdk {

// An input element and where its audio comes from: an upstream unit's output (connection)
// or the host's render callback. The source is set while the host is not rendering.
class AUInputElement : public AUIOElement {
public:
    explicit AUInputElement(AUBase& audioUnit);

    // Each replaces the input's source; a null source unit or proc leaves the input without
    // one.
    void SetConnection(const AudioUnitConnection& connection) noexcept;
    void SetInputCallback(AURenderCallback proc, void* refCon) noexcept;

    bool HasConnection() const noexcept { return inputType_ == InputType::Connection; }
    bool IsCallback() const noexcept { return inputType_ == InputType::Callback; }
    bool IsActive() const noexcept { return inputType_ != InputType::None; }
    const AudioUnitConnection& GetConnection() const noexcept { return connection_; }

    // Render thread: fills this element's buffer list for `frames` frames from the source.
    // kAudioUnitErr_NoConnection without a source; kAudioUnitErr_InvalidPropertyValue when
    // the source leaves a null data pointer; otherwise the source's status.
    OSStatus PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                       AudioUnitElement inElement, UInt32 frames) noexcept;

private:
    enum class InputType { None, Connection, Callback };

    InputType inputType_ = InputType::None;
    AudioUnitConnection connection_{};
    AURenderCallback inputProc_ = nullptr;
    void* inputProcRefCon_ = nullptr;
};

} // namespace ausdk
