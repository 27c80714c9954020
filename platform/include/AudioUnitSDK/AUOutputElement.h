#pragma once

#include <AudioUnitSDK/AUScopeElement.h>

namespace ausdk {

// An output element: the bus a host renders from, and what its last render produced, kept in
// the element's own buffer so that a render at the same time again can be answered from it.
class AUOutputElement : public AUIOElement {
public:
    explicit AUOutputElement(AUBase& audioUnit);

    // Render thread: keeps the `frames` the buffer list now holds as the last render's.
    void SaveRenderedOutput(UInt32 frames) noexcept;
    // Render thread: puts the last render's output into the buffer list; false, doing nothing,
    // when there is none of `frames` frames.
    bool RestoreRenderedOutput(UInt32 frames) noexcept;
    void ForgetRenderedOutput() noexcept { renderedFrames_ = 0; }

private:
    UInt32 renderedFrames_ = 0;
};

} // namespace ausdk
