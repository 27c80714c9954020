#include "host/AtomicOutputFile.h"

#include "host/HostError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Quavelle::Host {

namespace {

// mkstemp creates files readable by the owner only; a finished output gets the permissions
// any newly created file would.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string failure(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
}

} // namespace

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target) : targetPath(std::move(target)) {
    const std::filesystem::path folder =
        targetPath.has_parent_path() ? targetPath.parent_path() : std::filesystem::path(".");
    std::string pattern =
        (folder / ("." + targetPath.filename().string() + ".quavelle-XXXXXX")).string();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw HostError(failure("cannot create a file beside", targetPath));
    temporaryPath = pattern;
    ::fchmod(fd, newFileMode());
}

AtomicOutputFile::~AtomicOutputFile() {
    if (!committed)
        discard();
}

void AtomicOutputFile::write(const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw HostError(failure("cannot write", targetPath));
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

void AtomicOutputFile::commit() {
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        fd = -1;
        throw HostError(failure("cannot write", targetPath));
    }
    fd = -1;
    if (::rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
        throw HostError(failure("cannot move the finished output to", targetPath));
    committed = true;
}

void AtomicOutputFile::discard() noexcept {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temporaryPath.empty())
        ::unlink(temporaryPath.c_str());
}

} // namespace Quavelle::Host
