#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeSwayIpc.h"
#include "platform/sway/SwaySocketSearch.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

using test::FakeSwayIpc;

std::string Comm(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// A child process named "sway" in /proc/<pid>/comm, as sway's own is; stopped by its pid.
class SwayNamedProcess {
public:
    SwayNamedProcess() {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_NAME, "sway", 0, 0, 0);
            for (;;) ::pause();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Comm(pid_) != "sway" && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~SwayNamedProcess() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    SwayNamedProcess(const SwayNamedProcess&) = delete;
    SwayNamedProcess& operator=(const SwayNamedProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// The pid of a process that has ended (and been reaped): a crashed sway's.
pid_t EndedPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::string SocketName(unsigned uid, long pid) {
    return "sway-ipc." + std::to_string(uid) + "." + std::to_string(pid) + ".sock";
}

// Sets the file's time (the link's own for a link): which sway is newest.
void MadeAt(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class SwaySocketSearchTest : public testing::Test {
protected:
    std::string make(const std::string& name, time_t madeAt) {
        const std::string path = dir_.str() + "/" + name;
        sockets_.push_back(std::make_unique<FakeSwayIpc>(path));
        MadeAt(path, madeAt);
        return path;
    }

    test::TempDir dir_;
    std::vector<std::unique_ptr<FakeSwayIpc>> sockets_;
    const unsigned uid_ = ::geteuid();
};

TEST_F(SwaySocketSearchTest, TakesOnlyTheSocketOfOurRunningSway) {
    SwayNamedProcess sway;
    ASSERT_EQ(Comm(sway.pid()), "sway");
    SwayNamedProcess otherSway;
    const std::string live = make(SocketName(uid_, sway.pid()), 1000);
    // Newer, every one of them, yet none qualifies: left by a sway that crashed; its pid now
    // a process that is not sway; named for another user; a plain file; a link to the live
    // socket.
    make(SocketName(uid_, EndedPid()), 2000);
    make(SocketName(uid_, ::getpid()), 2000);
    make(SocketName(uid_ + 1, otherSway.pid()), 2000);
    const std::string plain = dir_.str() + "/" + SocketName(uid_, otherSway.pid());
    std::ofstream(plain) << "not a socket";
    MadeAt(plain, 2000);
    SwayNamedProcess thirdSway;
    const std::string link = dir_.str() + "/" + SocketName(uid_, thirdSway.pid());
    ASSERT_EQ(::symlink(live.c_str(), link.c_str()), 0);
    MadeAt(link, 2000);

    const SwaySocketSearch search(dir_.str());
    EXPECT_EQ(search.path(), live);
    EXPECT_EQ(search.qualified(), 1U);
}

TEST_F(SwaySocketSearchTest, OfTwoRunningSwaysTakesTheNewest) {
    SwayNamedProcess first;
    SwayNamedProcess second;
    make(SocketName(uid_, second.pid()), 1000);
    const std::string newest = make(SocketName(uid_, first.pid()), 3000);

    const SwaySocketSearch search(dir_.str());
    EXPECT_EQ(search.path(), newest);
    EXPECT_EQ(search.qualified(), 2U);
}

TEST_F(SwaySocketSearchTest, FindsNothingWithoutSway) {
    make(SocketName(uid_, EndedPid()), 1000);
    EXPECT_EQ(SwaySocketSearch(dir_.str()).path(), "");
    EXPECT_EQ(SwaySocketSearch(dir_.str() + "/missing").path(), "");
}

}  // namespace
}  // namespace grablet
