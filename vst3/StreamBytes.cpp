/*
 * Moves bytes in pieces, since a stream may take or give fewer than asked for in one call. Both
 * directions check the count the stream reports before relying on it.
 */
#include "vst3/StreamBytes.h"

#include <algorithm>
#include <array>

namespace Quavelle::VST3 {

std::optional<std::string> StreamBytes::read(IBStream& stream, std::size_t most) {
    std::string bytes;
    std::array<char, 4096> chunk;
    while (true) {
        std::int32_t got = 0;
        if (stream.read(chunk.data(), std::int32_t(chunk.size()), &got) != kResultOk)
            return std::nullopt;
        if (got <= 0)
            return bytes;
        // A count above the chunk's size would read past the buffer. The limit is tested before
        // appending: with most at 5000, 4096 bytes and then 904 pass, but 905 fail.
        if (got > std::int32_t(chunk.size()) || bytes.size() + std::size_t(got) > most)
            return std::nullopt;
        bytes.append(chunk.data(), std::size_t(got));
    }
}

bool StreamBytes::write(IBStream& stream, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // The stream counts in 32 bits, so one call offers at most 2^30 bytes.
        const auto count = std::int32_t(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        std::int32_t written = 0;
        // The format's write takes the bytes it copies through a pointer to mutable data.
        void* from = const_cast<char*>(bytes.data() + done);
        if (stream.write(from, count, &written) != kResultOk || written <= 0 || written > count)
            return false;
        done += std::size_t(written);
    }
    return true;
}

} // namespace Quavelle::VST3
