#pragma once

#include <cstddef>

namespace quavelle::cf::plist {

// Bounds on what is read or written. libplist recurses once per nesting level and copies
// each shared binary object once per reference, so both must be bounded before it runs.
inline constexpr std::size_t kMaxDepth = 512;
inline constexpr std::size_t kMaxExpandedObjects = std::size_t{1} << 20;
inline constexpr std::size_t kMaxExpandedBytes = std::size_t{1} << 26;

}  // namespace quavelle::cf::plist
