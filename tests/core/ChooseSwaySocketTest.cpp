#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ChooseSwaySocket.h"

namespace grablet {
namespace {

constexpr unsigned kUs = 1000;
constexpr unsigned kOther = 1001;

// A socket of ours whose sway runs, made at `madeNs`.
SwaySocketCandidate Live(std::string name, std::int64_t madeNs = 0) {
    return {std::move(name), kUs, true, true, true, madeNs};
}

struct Case {
    const char* name;
    std::vector<SwaySocketCandidate> candidates;
    std::optional<std::size_t> taken;
    std::size_t qualified;
};

class ChooseSwaySocketTest : public testing::TestWithParam<Case> {};

TEST_P(ChooseSwaySocketTest, OursAliveAndSwayNewestFirst) {
    const Case& c = GetParam();
    const SwaySocketChoice choice = ChooseSwaySocket(c.candidates, kUs);
    EXPECT_EQ(choice.taken, c.taken);
    EXPECT_EQ(choice.qualified, c.qualified);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseSwaySocketTest,
    testing::Values(Case{"None", {}, std::nullopt, 0},
                    Case{"One", {Live("sway-ipc.1000.4242.sock")}, 0, 1},
                    // A sway that crashed leaves its socket behind.
                    Case{"ItsSwayGone",
                         {{"sway-ipc.1000.4242.sock", kUs, true, false, false, 0}},
                         std::nullopt,
                         0},
                    // The pid was taken again by another program since.
                    Case{"ItsPidNowAnotherProgram",
                         {{"sway-ipc.1000.4242.sock", kUs, true, true, false, 0}},
                         std::nullopt,
                         0},
                    Case{"NotASocket",
                         {{"sway-ipc.1000.4242.sock", kUs, false, true, true, 0}},
                         std::nullopt,
                         0},
                    // Another user's sway is none of ours, by the name or by the owner.
                    Case{"AnotherUsersName", {Live("sway-ipc.1001.4242.sock")}, std::nullopt, 0},
                    Case{"AnotherUsersFile",
                         {{"sway-ipc.1000.4242.sock", kOther, true, true, true, 0}},
                         std::nullopt,
                         0},
                    Case{"OtherNames",
                         {Live("wayland-1"), Live("sway-ipc.1000.sock"),
                          Live("sway-ipc.1000.x.sock"), Live("sway-ipc.1000.-5.sock"),
                          Live("sway-ipc.1000.0.sock"), Live("sway-ipc.1000.42.sock.lock"),
                          Live("xsway-ipc.1000.42.sock")},
                         std::nullopt,
                         0},
                    Case{"NewestOfSeveral",
                         {Live("sway-ipc.1000.900.sock", 300), Live("sway-ipc.1000.100.sock", 500),
                          Live("sway-ipc.1000.700.sock", 400)},
                         1,
                         3},
                    Case{"TieGoesToTheGreaterPid",
                         {Live("sway-ipc.1000.100.sock", 5), Live("sway-ipc.1000.700.sock", 5),
                          Live("sway-ipc.1000.300.sock", 5)},
                         1,
                         3},
                    // The newest file is a stale one: the running sway's socket is taken.
                    Case{"NewerStaleSocketPassedOver",
                         {Live("sway-ipc.1000.100.sock", 5),
                          {"sway-ipc.1000.800.sock", kUs, true, false, false, 9}},
                         0,
                         1}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(ParseSwaySocketNameTest, ReadsUidAndPid) {
    const std::optional<SwaySocketName> name = ParseSwaySocketName("sway-ipc.65534.17.sock");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->uid, 65534U);
    EXPECT_EQ(name->pid, 17);
}

}  // namespace
}  // namespace grablet
