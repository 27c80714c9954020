#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <optional>

namespace Quavelle::Host {

// An output written to a temporary file beside its target and renamed over the target only when
// complete, so the target is never seen half-written. An uncommitted file is removed when the
// object goes away, on every failure path, and when the command is interrupted.
//
// The target is treated as cp treats it: a symbolic link stands for the file it names, which is
// the one replaced; an existing file keeps its permissions (and, where the system allows, its
// owner and group); an existing target that is a folder, not a regular file, or one the user may
// not write is refused before anything is written.
class AtomicOutputFile {
public:
    // Checks the target and creates the temporary file; HostError when either fails.
    explicit AtomicOutputFile(std::filesystem::path target);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // The open temporary file, for writers that take a descriptor.
    int descriptor() const { return fd_; }
    // The target as it was named, for messages.
    const std::filesystem::path& target() const { return target_; }

    void write(const void* bytes, std::size_t size);

    // Flushes the data to disk and gives the file its final permissions; HostError if that
    // fails. Outputs that belong together are all finished before any is committed, so that one
    // failing leaves every target as it was.
    void finish();

    // Moves the finished file into place (finishing it first if needed); HostError if that fails.
    void commit();

private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path destination_; // the file replaced: the target or the file it links to
    std::filesystem::path temporary_;
    std::optional<struct stat> existing_;
    int fd_ = -1;
    int slot_ = -1;
    bool finished_ = false;
    bool committed_ = false;
};

} // namespace Quavelle::Host
