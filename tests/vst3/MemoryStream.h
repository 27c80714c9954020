#pragma once

#include "HostObject.h"
#include "vst3/interfaces/Stream.h"

#include <string>

namespace Quavelle::Test {

// A host's stream over bytes in memory, as a DAW hands one to save or restore state. It can be
// told to fail every read or write, as a broken file would.
class MemoryStream final : public HostObject<VST3::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& bytes() const { return bytes_; }
    void failEverything() { failing_ = true; }
    void rewind() { position_ = 0; }

    VST3::tresult read(void* buffer, std::int32_t count, std::int32_t* got) noexcept override;
    VST3::tresult write(void* buffer, std::int32_t count, std::int32_t* written) noexcept override;
    VST3::tresult seek(std::int64_t position, std::int32_t mode,
                       std::int64_t* result) noexcept override;
    VST3::tresult tell(std::int64_t* position) noexcept override;

private:
    std::string bytes_;
    std::size_t position_ = 0;
    bool failing_ = false;
};

} // namespace Quavelle::Test
