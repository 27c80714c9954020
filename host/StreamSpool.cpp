/*
 * Copies a stream descriptor into a temporary file in two stages, so that its content can be read
 * with seeking. The constructor opens the file, copies a first stretch of at most kProbeBytes,
 * lets libsndfile judge whether that names a format, and copies the remainder only if it does.
 * Both copies append at one shared file offset, so the probe between them has to leave that offset
 * at the end. Failures leave as HostError with the input's name.
 */
#include "host/StreamSpool.h"

#include "host/HostError.h"
#include "host/InterruptCleanup.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace Quavelle::Host {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::filesystem::path temporaryFolder(const std::filesystem::path& name) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        throw HostError("cannot copy " + quoted(name) +
                        " to read it: no temporary folder: " + error.message());
    return folder;
}

// A file without a name, so nothing is left behind however the process ends. Where the file
// system has no such files, one with a name that is removed at once, with the signals held
// back in between.
int unnamedFile(const std::filesystem::path& folder, const std::filesystem::path& name) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A kernel that does not know O_TMPFILE sees a folder opened for writing and answers EISDIR; a
    // file system without such files answers EOPNOTSUPP. Any other error goes straight to the
    // HostError below.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        std::string pattern = (folder / "quavelle-input-XXXXXX").string();
        InterruptCleanup::deferringSignals([&] {
            // mkostemp writes the chosen name into `pattern`, which is what unlink then removes.
            fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd >= 0)
                ::unlink(pattern.c_str());
        });
    }
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        throw HostError("cannot copy " + quoted(name) + " to read it: cannot create a file in " +
                        quoted(folder) + ": " + reason);
    }
    return fd;
}

// Whether libsndfile can tell a format from what the file holds so far. It is given a
// descriptor of its own, which it closes even when it cannot open the file.
bool formatNamed(int fd) {
    ::lseek(fd, 0, SEEK_SET);
    SF_INFO info{};
    // The duplicate shares its file offset with `fd`, so libsndfile's reading moves both; hence
    // the seeks before and after.
    SNDFILE* file = sf_open_fd(::dup(fd), SFM_READ, &info, SF_TRUE);
    // Any other error still counts as a known format, so the stream is copied on.
    const bool named = file || sf_error(nullptr) != SF_ERR_UNRECOGNISED_FORMAT;
    if (file)
        sf_close(file);
    ::lseek(fd, 0, SEEK_END);
    return named;
}

} // namespace

StreamSpool::StreamSpool(int stream, const std::filesystem::path& name) {
    const std::filesystem::path folder = temporaryFolder(name);
    fd_ = unnamedFile(folder, name);
    try {
        // False means the stream ended within the probe, and no format check is needed.
        bool more = copy(stream, kProbeBytes, name);
        if (more && formatNamed(fd_))
            more = copy(stream, SIZE_MAX, name);
        complete_ = !more;
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            throw HostError("cannot read the copy of " + quoted(name) + ": " +
                            std::strerror(errno));
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

StreamSpool::~StreamSpool() {
    ::close(fd_);
}

bool StreamSpool::needed(int fd) {
    struct stat status {};
    // A descriptor that fstat fails on counts as a stream.
    return ::fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

bool StreamSpool::copy(int stream, std::size_t most, const std::filesystem::path& name) {
    std::vector<char> buffer(kChunkBytes);
    std::size_t copied = 0;
    while (copied < most) {
        const ssize_t got = ::read(stream, buffer.data(), std::min(buffer.size(), most - copied));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw HostError("cannot read " + quoted(name) + ": " + std::strerror(errno));
        if (got == 0)
            return false;
        // write may take fewer bytes than asked, so the rest is offered again from `written`.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put =
                ::write(fd_, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                // Saved first, because temporaryFolder() may change errno while the message is
                // built.
                const std::string reason = std::strerror(errno);
                throw HostError("cannot copy " + quoted(name) + " to read it, in " +
                                quoted(temporaryFolder(name)) + ": " + reason);
            }
            written += put;
        }
        copied += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace Quavelle::Host
