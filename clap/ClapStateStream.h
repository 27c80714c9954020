#pragma once

#include "clap/abi/ClapCore.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quavelle::Clap {

// The state's bytes through the host's streams, which may move fewer bytes a call than asked.
class ClapStateStream {
public:
    // False when the stream fails or stops taking bytes.
    static bool writeAll(const OutputStream* stream, std::string_view bytes);
    // Everything up to the stream's end; none when it fails or holds more than maxBytes.
    static std::optional<std::string> readAll(const InputStream* stream, std::size_t maxBytes);
};

} // namespace Quavelle::Clap
