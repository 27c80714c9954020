/*
 * Reads, writes and seeks share one position in a byte string: a read stops at the end of the
 * bytes, a write replaces what lies there and grows the string as needed, and both move the
 * position on. Seeking keeps the position between 0 and the size, which the read's subtraction
 * relies on.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Quavelle::Test {

using namespace VST3;

tresult MemoryStream::read(void* buffer, std::int32_t count, std::int32_t* got) noexcept {
    if (failing_ || buffer == nullptr || count < 0)
        return kResultFalse;
    // With 10 bytes, position 8 and count 4 this gives 2; at the end it gives 0, and the read
    // still succeeds.
    const std::size_t n = std::min(std::size_t(count), bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (got != nullptr)
        *got = std::int32_t(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, std::int32_t count, std::int32_t* written) noexcept {
    if (failing_ || buffer == nullptr || count < 0)
        return kResultFalse;
    bytes_.resize(std::max(bytes_.size(), position_ + std::size_t(count)));
    std::memcpy(bytes_.data() + position_, buffer, std::size_t(count));
    position_ += std::size_t(count);
    if (written != nullptr)
        *written = count;
    return kResultOk;
}

tresult MemoryStream::seek(std::int64_t position, std::int32_t mode,
                           std::int64_t* result) noexcept {
    // A mode that is neither set nor current counts from the end.
    const std::int64_t base = mode == IBStream::kIBSeekSet   ? 0
                              : mode == IBStream::kIBSeekCur ? std::int64_t(position_)
                                                             : std::int64_t(bytes_.size());
    const std::int64_t target = base + position;
    if (target < 0 || target > std::int64_t(bytes_.size()))
        return kInvalidArgument;
    position_ = std::size_t(target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult MemoryStream::tell(std::int64_t* position) noexcept {
    if (position == nullptr)
        return kInvalidArgument;
    *position = std::int64_t(position_);
    return kResultOk;
}

} // namespace Quavelle::Test
