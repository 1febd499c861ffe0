#include "platform/posix/AtomicFileSink.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

#include "core/TemporaryFileName.h"

namespace grablet {

namespace {

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the unnamed file `fd` the name `name` in `dirFd`. Returns 0 or an errno value.
// AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH on older kernels; /proc/self/fd works for
// everyone where /proc is mounted.
int LinkUnnamed(int fd, int dirFd, const std::string& name) {
    if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return errno;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

// Moves the named temporary to `name` without replacing. Returns 0 or an errno value.
int MoveNamed(int dirFd, const std::string& from, const std::string& name) {
    if (::renameat2(dirFd, from.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot rename without replacing; a hard link cannot replace either.
    if (::linkat(dirFd, from.c_str(), dirFd, name.c_str(), 0) != 0) return errno;
    ::unlinkat(dirFd, from.c_str(), 0);
    return 0;
}

}  // namespace

AtomicFileSink::AtomicFileSink(bool syncBeforePublish, bool unnamedTemp)
    : syncBeforePublish_(syncBeforePublish), unnamedTemp_(unnamedTemp) {}

AtomicFileSink::~AtomicFileSink() { discard(); }

FileSink::Status AtomicFileSink::stage(const std::string& directory,
                                       std::span<const std::uint8_t> bytes) {
    discard();
    // "<directory>/" names the folder itself (the root for an empty text) and is never
    // created when missing.
    const std::string base = directory + "/";
    dirFd_ = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) return Status::CreateFailed;

    fileFd_ = unnamedTemp_ ? ::openat(dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fileFd_ < 0) {
        if (unnamedTemp_ && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            discard();
            return Status::CreateFailed;
        }
        std::random_device random;
        for (int attempt = 0; attempt < 100 && fileFd_ < 0; ++attempt) {
            std::string name = TemporaryFileName::For(random());
            fileFd_ = ::openat(dirFd_, name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fileFd_ >= 0) {
                tempName_ = std::move(name);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (fileFd_ < 0) {
            discard();
            return Status::CreateFailed;
        }
    }

    if (!WriteAll(fileFd_, bytes) || (syncBeforePublish_ && ::fdatasync(fileFd_) != 0)) {
        discard();
        return Status::WriteFailed;
    }
    return Status::Done;
}

FileSink::Status AtomicFileSink::publish(const std::string& name) {
    if (fileFd_ < 0) return Status::CreateFailed;
    const int err =
        tempName_ ? MoveNamed(dirFd_, *tempName_, name) : LinkUnnamed(fileFd_, dirFd_, name);
    if (err == EEXIST) return Status::NameTaken;
    if (err != 0) {
        discard();
        return Status::CreateFailed;
    }
    tempName_.reset();
    // NFS reports write errors at the close: then the data may not have reached the disk,
    // and the new name must not stay.
    const bool closed = ::close(std::exchange(fileFd_, -1)) == 0;
    if (!closed) ::unlinkat(dirFd_, name.c_str(), 0);
    discard();
    return closed ? Status::Done : Status::WriteFailed;
}

void AtomicFileSink::discard() noexcept {
    if (fileFd_ >= 0) ::close(std::exchange(fileFd_, -1));
    if (tempName_) ::unlinkat(dirFd_, tempName_->c_str(), 0);
    tempName_.reset();
    if (dirFd_ >= 0) ::close(std::exchange(dirFd_, -1));
}

}  // namespace grablet
