#include "support/ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <stdexcept>

namespace grablet::test {

std::string RunInChild(const std::function<std::string()>& body) {
    int status = 0;
    std::string out = ReadFromChild(
        [&body](int pipe) {
            std::string text;
            try {
                text = body();
            } catch (const std::exception& e) {
                text = std::string("exception: ") + e.what();
            } catch (...) {
                text = "exception: unknown";
            }
            std::size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = ::write(pipe, text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
        },
        status);
    if (!WIFEXITED(status)) throw std::runtime_error("child process crashed");
    return out;
}

std::string ReadFromChild(const std::function<void(int pipe)>& child, int& waitStatus) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::close(fds[0]);
        child(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ::waitpid(pid, &waitStatus, 0);
    return out;
}

}  // namespace grablet::test
