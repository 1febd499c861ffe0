#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/ReadCpuAllowance.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

// The calling thread's affinity, put back when the test ends.
class KeptAffinity {
public:
    KeptAffinity() { EXPECT_EQ(sched_getaffinity(0, sizeof(mask_), &mask_), 0); }
    ~KeptAffinity() { sched_setaffinity(0, sizeof(mask_), &mask_); }
    KeptAffinity(const KeptAffinity&) = delete;
    KeptAffinity& operator=(const KeptAffinity&) = delete;

    [[nodiscard]] std::vector<int> cpus() const {
        std::vector<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mask_)) cpus.push_back(cpu);
        }
        return cpus;
    }

private:
    cpu_set_t mask_{};
};

void PinTo(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) {
        CPU_SET(cpu, &set);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
}

// The CPUs counted are the ones the affinity allows, not the machine's online ones.
TEST(ReadCpuAllowance, CountsTheCpusTheAffinityAllows) {
    const KeptAffinity kept;
    const std::vector<int> allowed = kept.cpus();
    ASSERT_FALSE(allowed.empty());
    const test::TempDir none;
    const std::string noCgroup = none.str() + "/cgroup";

    PinTo({allowed.front()});
    EXPECT_EQ(ReadCpuAllowance(noCgroup, none.str()).cpus, 1U);
    EXPECT_EQ(ReadCpuAllowance(noCgroup, none.str()).encoderHelpers(), 0U);

    PinTo(allowed);
    EXPECT_EQ(ReadCpuAllowance(noCgroup, none.str()).cpus, allowed.size());
    if (allowed.size() >= 2) {
        PinTo({allowed[0], allowed[1]});
        EXPECT_EQ(ReadCpuAllowance(noCgroup, none.str()).cpus, 2U);
    }
}

struct Groups {
    const char* name;
    const char* procSelfCgroup;
    // cpu.max files by group path (without the root).
    std::vector<std::pair<std::string, std::string>> cpuMax;
    std::optional<double> quota;
};

class ReadCpuAllowanceQuota : public ::testing::TestWithParam<Groups> {};

// The tightest cap on the process's group and the groups above it; none for a cgroup v1
// process, a group outside the root or an unlimited one.
TEST_P(ReadCpuAllowanceQuota, TakesTheTightestCapOnTheWayUp) {
    const Groups& row = GetParam();
    const test::TempDir dir;
    const std::string root = dir.str() + "/fs";
    for (const auto& [group, text] : row.cpuMax) {
        std::filesystem::create_directories(root + group);
        std::ofstream(root + group + "/cpu.max") << text;
    }
    std::filesystem::create_directories(root);
    std::ofstream(dir.str() + "/cgroup") << row.procSelfCgroup;
    EXPECT_EQ(ReadCpuAllowance(dir.str() + "/cgroup", root).quota, row.quota);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadCpuAllowanceQuota,
    ::testing::Values(
        Groups{"OwnGroupCapped",
               "0::/app.slice/grablet.scope\n",
               {{"/app.slice/grablet.scope", "50000 100000\n"}},
               0.5},
        Groups{"ParentTighter",
               "0::/a/b/c\n",
               {{"/a/b/c", "max 100000\n"}, {"/a/b", "300000 100000\n"}, {"/a", "150000 100000\n"}},
               1.5},
        Groups{"RootGroup", "0::/\n", {{"", "200000 100000\n"}}, 2.0},
        Groups{"Unlimited", "0::/a\n", {{"/a", "max 100000\n"}}, std::nullopt},
        Groups{"CgroupV1Only", "4:cpu:/a\n", {{"/a", "50000 100000\n"}}, std::nullopt},
        Groups{"OutsideTheRoot", "0::/../a\n", {{"/a", "50000 100000\n"}}, std::nullopt},
        Groups{"AmongV1Lines",
               "1:cpu:/\n0::/user.slice\n",
               {{"/user.slice", "100000 100000\n"}},
               1.0}),
    [](const ::testing::TestParamInfo<Groups>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
