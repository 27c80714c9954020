#pragma once

#include <algorithm>
#include <cstddef>

namespace Quavelle::CF::Plist {

// Bounds on what is read or written. libplist recurses once per nesting level and copies
// each shared binary object once per reference, so both must be bounded before it runs.
inline constexpr std::size_t kMaxDepth = 512;

// What a binary file of `fileSize` bytes may expand to. Honest writers share repeated
// values, so a file may expand beyond its size, but not by the orders of magnitude that a
// file whose every level refers twice to the next one does.
constexpr std::size_t maxExpandedObjects(std::size_t fileSize) {
    return std::min<std::size_t>(std::size_t{1} << 20, 4 * fileSize + 65536);
}
constexpr std::size_t maxExpandedBytes(std::size_t fileSize) {
    return std::min<std::size_t>(std::size_t{1} << 26, 16 * fileSize + (std::size_t{1} << 20));
}

} // namespace Quavelle::CF::Plist
