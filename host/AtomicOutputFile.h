#pragma once

#include <cstddef>
#include <filesystem>

namespace Quavelle::Host {

// An output written to a temporary file beside its target and renamed over the target only when
// complete, so the target is never seen half-written. An uncommitted file is removed when the
// object goes away, on every failure path.
class AtomicOutputFile {
public:
    // Creates the temporary file; HostError when the target's folder cannot take it.
    explicit AtomicOutputFile(std::filesystem::path target);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // The open temporary file, for writers that take a descriptor.
    int descriptor() const { return fd; }
    const std::filesystem::path& target() const { return targetPath; }

    void write(const void* bytes, std::size_t size);

    // Flushes the data to disk and moves it into place; HostError if that fails.
    void commit();

private:
    void discard() noexcept;

    std::filesystem::path targetPath;
    std::filesystem::path temporaryPath;
    int fd = -1;
    bool committed = false;
};

} // namespace Quavelle::Host
