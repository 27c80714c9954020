/*
 * Loops over the host's stream calls until the whole state is written or the stream's end is read,
 * giving up on the first answer that makes no sense.
 */
#include "clap/ClapStateStream.h"

#include <array>

namespace Quavelle::Clap {

bool ClapStateStream::writeAll(const OutputStream* stream, std::string_view bytes) {
    if (stream == nullptr || stream->write == nullptr)
        return false;
    while (!bytes.empty()) {
        const std::int64_t written = stream->write(stream, bytes.data(), bytes.size());
        // Zero would loop forever, and a count above what was offered would cut past the end of
        // bytes.
        if (written <= 0 || static_cast<std::uint64_t>(written) > bytes.size())
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<std::string> ClapStateStream::readAll(const InputStream* stream,
                                                    std::size_t maxBytes) {
    if (stream == nullptr || stream->read == nullptr)
        return std::nullopt;
    std::string bytes;
    std::array<char, 4096> chunk;
    for (;;) {
        const std::int64_t read = stream->read(stream, chunk.data(), chunk.size());
        if (read == 0)
            return bytes;
        if (read < 0 || static_cast<std::uint64_t>(read) > chunk.size())
            return std::nullopt;
        bytes.append(chunk.data(), static_cast<std::size_t>(read));
        // Checked after each chunk, so an endless stream holds at most one chunk more than
        // maxBytes.
        if (bytes.size() > maxBytes)
            return std::nullopt;
    }
}

} // namespace Quavelle::Clap
