#include "platform/posix/AtomicFileSink.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "core/FileCreateError.h"
#include "core/ImageWriteError.h"

namespace grablet {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports whether the close itself succeeded (NFS reports write errors
    // there).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// A named temporary that unlinks itself unless published.
class NamedTemp {
public:
    NamedTemp(int dirFd, std::string name) : dirFd_(dirFd), name_(std::move(name)) {}
    ~NamedTemp() {
        if (!name_.empty()) ::unlinkat(dirFd_, name_.c_str(), 0);
    }
    NamedTemp(const NamedTemp&) = delete;
    NamedTemp& operator=(const NamedTemp&) = delete;
    [[nodiscard]] const std::string& name() const { return name_; }
    void forget() { name_.clear(); }

private:
    int dirFd_;
    std::string name_;
};

std::string FileName(const std::string& stem, int suffix) {
    return suffix == 1 ? stem + ".jpg" : stem + "-" + std::to_string(suffix) + ".jpg";
}

[[noreturn]] void ThrowCreate(const std::string& path) {
    throw FileCreateError("Unable to create file \"" + path + "\"");
}

void WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ImageWriteError("Error while saving bitmap.");
        done += static_cast<std::size_t>(n);
    }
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

std::string AtomicFileSink::writeNew(const std::string& directory, const std::string& stem,
                                     std::span<const std::uint8_t> bytes) {
    const std::string base = directory + "/";
    const std::string target = base + FileName(stem, 1);

    // "<directory>/" names the directory itself (the root for an empty text) and is never
    // created when missing.
    Fd dir(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) ThrowCreate(target);

    Fd file(unnamedTemp_ ? ::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1);
    std::optional<NamedTemp> named;
    if (file.get() < 0) {
        if (unnamedTemp_ && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            ThrowCreate(target);
        }
        std::random_device rd;
        for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
            const std::string name = ".grablet-" + std::to_string(rd()) + ".tmp";
            file.reset(::openat(dir.get(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (file.get() >= 0) {
                named.emplace(dir.get(), name);
            } else if (errno != EEXIST) {
                ThrowCreate(target);
            }
        }
        if (file.get() < 0) ThrowCreate(target);
    }

    WriteAll(file.get(), bytes);
    if (syncBeforePublish_ && ::fdatasync(file.get()) != 0) {
        throw ImageWriteError("Error while saving bitmap.");
    }

    for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        const std::string name = FileName(stem, suffix);
        const int err = named ? MoveNamed(dir.get(), named->name(), name)
                              : LinkUnnamed(file.get(), dir.get(), name);
        if (err == 0) {
            if (named) named->forget();
            if (!file.close()) {
                // The data may not have reached the disk; the new name must not stay.
                ::unlinkat(dir.get(), name.c_str(), 0);
                throw ImageWriteError("Error while saving bitmap.");
            }
            return base + name;
        }
        if (err != EEXIST) ThrowCreate(base + name);
    }
    ThrowCreate(target);
}

}  // namespace grablet
