#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "core/WorkerPool.h"

namespace grablet {
namespace {

class WorkerPoolThreads : public ::testing::TestWithParam<unsigned> {};

TEST_P(WorkerPoolThreads, RunsEveryJobOnceAndHearsThemInOrder) {
    WorkerPool pool(GetParam());
    for (int round = 0; round < 3; ++round) {
        std::vector<std::atomic<int>> runs(37);
        std::vector<std::size_t> heard;
        pool.run(
            runs.size(), [&](std::size_t i) { ++runs[i]; },
            [&](std::size_t i) {
                EXPECT_EQ(runs[i].load(), 1);
                heard.push_back(i);
            });
        for (const auto& count : runs) {
            EXPECT_EQ(count.load(), 1);
        }
        ASSERT_EQ(heard.size(), runs.size());
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i], i);
        }
    }
}

TEST_P(WorkerPoolThreads, AFailedJobIsRethrownAndThePoolStaysUsable) {
    WorkerPool pool(GetParam());
    std::size_t heard = 0;
    EXPECT_THROW(pool.run(
                     8,
                     [](std::size_t i) {
                         if (i == 3) {
                             throw std::runtime_error("band 3");
                         }
                     },
                     [&](std::size_t) { ++heard; }),
                 std::runtime_error);
    EXPECT_LE(heard, 3U);
    EXPECT_THROW(pool.run(
                     4, [](std::size_t) {},
                     [](std::size_t i) {
                         if (i == 1) {
                             throw std::runtime_error("join");
                         }
                     }),
                 std::runtime_error);
    std::atomic<int> runs{0};
    pool.run(
        5, [&](std::size_t) { ++runs; }, [](std::size_t) {});
    EXPECT_EQ(runs.load(), 5);
}

INSTANTIATE_TEST_SUITE_P(Threads, WorkerPoolThreads, ::testing::Values(0U, 1U, 2U, 5U),
                         [](const ::testing::TestParamInfo<unsigned>& row) {
                             return "Threads" + std::to_string(row.param);
                         });

}  // namespace
}  // namespace grablet
