#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/wayland/SwaySession.h"
#include "platform/wayland/WaylandDisplayCheck.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

TEST(WaylandDisplayCheckTest, ARunningCompositorAnswers) {
    test::SwaySession sway(640, 480);
    EXPECT_TRUE(WaylandDisplayCheck(sway.display()));
}

// What a WAYLAND_DISPLAY that outlived its compositor points at.
TEST(WaylandDisplayCheckTest, NobodyAnswersWhereNoCompositorRuns) {
    const test::TempDir dir;
    const std::string left = (dir.path() / "wayland-left").string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(left.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, left.c_str(), left.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    EXPECT_FALSE(WaylandDisplayCheck(left)) << "a socket file nobody listens on";
    EXPECT_FALSE(WaylandDisplayCheck((dir.path() / "wayland-dead").string())) << "no socket";
    EXPECT_FALSE(WaylandDisplayCheck("")) << "no name";
}

}  // namespace
}  // namespace grablet
