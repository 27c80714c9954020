#pragma once

#include "vst3/interfaces/Base.h"

// The host's byte stream, through which state is saved and restored.
namespace Quavelle::VST3 {

class IBStream : public FUnknown {
public:
    enum SeekMode : std::int32_t { kIBSeekSet = 0, kIBSeekCur, kIBSeekEnd };

    // bytesRead / bytesWritten may be null; at the stream's end a read gives fewer bytes (0).
    virtual tresult read(void* buffer, std::int32_t bytes, std::int32_t* bytesRead) noexcept = 0;
    virtual tresult write(void* buffer, std::int32_t bytes,
                          std::int32_t* bytesWritten) noexcept = 0;
    virtual tresult seek(std::int64_t position, std::int32_t mode,
                         std::int64_t* result) noexcept = 0;
    virtual tresult tell(std::int64_t* position) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

protected:
    ~IBStream() = default;
};

} // namespace Quavelle::VST3
