#pragma once

#include <cstdint>
#include <optional>

typedef struct sf_private_tag SNDFILE;
struct SF_INFO;

namespace Quavelle::Host {

// The number of frames an open file's header promises, where the container says so: AIFF's
// COMM chunk, a WAV's data chunk for samples of a fixed width, else its fact chunk. libsndfile
// counts only the frames that are there, so a file holding fewer than this is truncated.
std::optional<std::int64_t> declaredFrames(SNDFILE* file, const SF_INFO& info);

} // namespace Quavelle::Host
