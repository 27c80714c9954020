/*
 * Keeps the last rendered output so that it can be copied out again for the same number of frames.
 */
#include <AudioUnitSDK/AUOutputElement.h>

namespace ausdk {

AUOutputElement::AUOutputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

void AUOutputElement::SaveRenderedOutput(UInt32 frames) noexcept {
    IOBuffer().CopyContentsToOwnMemory(frames * GetStreamFormat().mBytesPerFrame);
    renderedFrames_ = frames;
}

bool AUOutputElement::RestoreRenderedOutput(UInt32 frames) noexcept {
    // After saving 512 frames, a request for 256 is refused.
    if (frames == 0 || frames != renderedFrames_) {
        return false;
    }
    IOBuffer().CopyContentsFromOwnMemory(frames * GetStreamFormat().mBytesPerFrame);
    return true;
}

} // namespace ausdk
