#include "host/AtomicOutputFile.h"

#include "host/HostError.h"
#include "host/InterruptCleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace Quavelle::Host {

namespace {

constexpr char kTemporarySuffix[] = ".quavelle-XXXXXX";

// mkstemp creates files readable by the owner only; a new output gets the permissions any newly
// created file would.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string failure(const char* what, const std::filesystem::path& path, int error = errno) {
    return std::string(what) + " " + quoted(path) + ": " + std::strerror(error);
}

// The file a write to `target` lands in: the target itself, or the file its link names.
std::filesystem::path destinationOf(const std::filesystem::path& target) {
    struct stat link {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return target;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(target, error);
    if (error == std::errc::no_such_file_or_directory)
        throw HostError("cannot write " + quoted(target) +
                        ": it is a symbolic link to a file that does not exist");
    if (error)
        throw HostError(failure("cannot write", target, error.value()));
    return resolved;
}

// The existing file that the output replaces, if there is one, checked as cp would check it.
std::optional<struct stat> existingFile(const std::filesystem::path& destination,
                                        const std::filesystem::path& target) {
    struct stat status {};
    if (::stat(destination.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw HostError(failure("cannot write", target));
    }
    if (S_ISDIR(status.st_mode))
        throw HostError("cannot write " + quoted(target) + ": it is a folder");
    if (!S_ISREG(status.st_mode))
        throw HostError("cannot write " + quoted(target) + ": it is not a regular file");
    if (::faccessat(AT_FDCWD, destination.c_str(), W_OK, AT_EACCESS) != 0)
        throw HostError(failure("cannot write", target));
    return status;
}

// Only a privileged user can give a file away; others can still keep its group when they belong
// to it. What cannot be kept stays as a new file's, so neither result is an error.
void keepOwner(int fd, const struct stat& existing) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) == 0)
        return;
    const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    static_cast<void>(groupKept);
}

// A hidden name beside the destination. A long name is shortened, at a character boundary, so
// that the temporary name stays within the system's limit whenever the name itself does.
std::string temporaryPattern(const std::filesystem::path& destination) {
    const std::filesystem::path folder =
        destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
    std::string name = destination.filename().string();
    const std::size_t room = NAME_MAX - 1 - (sizeof kTemporarySuffix - 1);
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return (folder / ("." + name + kTemporarySuffix)).string();
}

} // namespace

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target)
    : target_(std::move(target)), destination_(destinationOf(target_)),
      existing_(existingFile(destination_, target_)) {
    std::string pattern = temporaryPattern(destination_);
    fd_ = InterruptCleanup::createTracked(pattern, slot_);
    if (fd_ < 0)
        throw HostError(failure("cannot create a file beside", target_));
    temporary_ = pattern;
}

AtomicOutputFile::~AtomicOutputFile() {
    if (!committed_)
        discard();
}

void AtomicOutputFile::write(const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd_, next, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw HostError(failure("cannot write", target_));
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

void AtomicOutputFile::finish() {
    if (finished_)
        return;
    if (existing_)
        keepOwner(fd_, *existing_);
    const mode_t mode = existing_ ? existing_->st_mode & 0777 : newFileMode();
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
        throw HostError(failure("cannot write", target_));
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        throw HostError(failure("cannot write", target_));
    finished_ = true;
}

void AtomicOutputFile::commit() {
    finish();
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0)
        throw HostError(failure("cannot move the finished output to", target_));
    InterruptCleanup::forget(slot_);
    committed_ = true;
}

void AtomicOutputFile::discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    InterruptCleanup::forget(slot_);
}

} // namespace Quavelle::Host
