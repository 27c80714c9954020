#pragma once

#include <cstdint>

namespace Quavelle::Bench {

// One figure of the table: `frames` frames of music in calls of `block` frames each.
struct Cell {
    std::uint32_t block = 0;
    std::uint64_t frames = 0;
};

} // namespace Quavelle::Bench
