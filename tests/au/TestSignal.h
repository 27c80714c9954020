#pragma once

#include <cstddef>
#include <vector>

namespace Quavelle::Test {

// One vector of samples per channel.
using Channels = std::vector<std::vector<float>>;

// A deterministic programme-like signal: a few partials plus a little noise, different on
// each channel, peaking below full scale.
Channels testSignal(std::size_t channels, std::size_t frames);

// Frames [start, start + count) of every channel.
Channels framesOf(const Channels& signal, std::size_t start, std::size_t count);

} // namespace Quavelle::Test
