#pragma once

#include "vst3/interfaces/Stream.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quavelle::VST3 {

// State bytes through a host's stream.
class StreamBytes {
public:
    // The rest of the stream, read until it ends; none when a read fails or it holds more than
    // `most` bytes (so a stream that never ends is not read for ever).
    static std::optional<std::string> read(IBStream& stream, std::size_t most);
    // False when the stream takes less than all of them.
    static bool write(IBStream& stream, std::string_view bytes);
};

} // namespace Quavelle::VST3
