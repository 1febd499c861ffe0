#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/RebindBackOff.h"

namespace grablet {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// One event: a loss `after` the previous event (whose pause is over by then), or a press.
struct Event {
    milliseconds after;
    bool press = false;
};

struct Case {
    const char* name;
    std::vector<Event> events;
    // The pause each loss is answered with, in order.
    std::vector<milliseconds> pauses;
};

class RebindBackOffTest : public testing::TestWithParam<Case> {};

TEST_P(RebindBackOffTest, PausesGrowWhileLossesComeAndStartAfreshLater) {
    RebindBackOff backOff;
    RebindBackOff::TimePoint now{};
    milliseconds pause{0};
    std::vector<milliseconds> pauses;
    for (const Event& event : GetParam().events) {
        now += pause + event.after;
        if (event.press) {
            backOff.worked();
            pause = milliseconds{0};
            continue;
        }
        pause = backOff.lost(now);
        pauses.push_back(pause);
    }
    EXPECT_EQ(pauses, GetParam().pauses);
}

constexpr milliseconds kSoon{100};
const Event kLossSoon{kSoon};

INSTANTIATE_TEST_SUITE_P(
    Cases, RebindBackOffTest,
    testing::Values(Case{"FirstLossesAtOnce", {kLossSoon, kLossSoon, kLossSoon}, {{}, {}, {}}},
                    Case{"ThenGrowing",
                         {kLossSoon, kLossSoon, kLossSoon, kLossSoon, kLossSoon, kLossSoon},
                         {{}, {}, {}, seconds(1), seconds(2), seconds(4)}},
                    // A portal that crash-loops for ever is still asked, a minute apart at most.
                    Case{"NeverGivesUp",
                         std::vector<Event>(12, kLossSoon),
                         {{},
                          {},
                          {},
                          seconds(1),
                          seconds(2),
                          seconds(4),
                          seconds(8),
                          seconds(16),
                          seconds(32),
                          seconds(60),
                          seconds(60),
                          seconds(60)}},
                    Case{"PressStartsAfresh",
                         {kLossSoon, kLossSoon, kLossSoon, kLossSoon, {kSoon, true}, kLossSoon},
                         {{}, {}, {}, seconds(1), {}}},
                    // The session lasted a quiet spell after it was asked for again: new trouble.
                    Case{"QuietSpellStartsAfresh",
                         {kLossSoon,
                          kLossSoon,
                          kLossSoon,
                          kLossSoon,
                          kLossSoon,
                          {seconds(60)},
                          kLossSoon,
                          kLossSoon,
                          kLossSoon},
                         {{}, {}, {}, seconds(1), seconds(2), {}, {}, {}, seconds(1)}},
                    Case{"ShorterThanAQuietSpellKeepsGrowing",
                         {kLossSoon, kLossSoon, kLossSoon, kLossSoon, {seconds(59)}},
                         {{}, {}, {}, seconds(1), seconds(2)}}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
