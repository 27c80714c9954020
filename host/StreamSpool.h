#pragma once

#include <cstddef>
#include <filesystem>

namespace Quavelle::Host {

// An input that is not a file (a pipe, a terminal, a device), copied into an unnamed temporary
// file so that it is read as a file is. libsndfile cannot seek in a stream: its header checks
// then eat audio bytes, and many formats come out shifted, as noise or not at all. A copy gives
// every format the samples the same input gives from a file. Nothing of it outlives the process.
//
// A stream whose first kProbeBytes name no format libsndfile knows is not read on: the copy
// stops there (complete() is false), so an endless stream of anything else (/dev/zero) costs
// no more than that.
class StreamSpool {
public:
    static constexpr std::size_t kProbeBytes = std::size_t{16} << 20;

    // Copies what `stream` holds to its end, from the temporary folder the system names;
    // HostError naming `name` when reading or writing the copy fails.
    StreamSpool(int stream, const std::filesystem::path& name);
    ~StreamSpool();
    StreamSpool(const StreamSpool&) = delete;
    StreamSpool& operator=(const StreamSpool&) = delete;

    // The copy, open for reading at its start.
    int descriptor() const { return fd_; }
    // The stream was copied to its end.
    bool complete() const { return complete_; }

    // Whether a descriptor is a stream that has to be copied to be read as a file.
    static bool needed(int fd);

private:
    // Appends up to `most` bytes of the stream; false at its end.
    bool copy(int stream, std::size_t most, const std::filesystem::path& name);

    int fd_ = -1;
    bool complete_ = false;
};

} // namespace Quavelle::Host
