/*
 * Starts a fresh X server per case, optionally changes its outputs with xrandr, and checks the
 * list that RandrOutputLayout then reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/RandrOutputLayout.h"
#include "support/XvfbServer.h"

namespace grablet {
namespace {

struct RandrCase {
    const char* name;
    const char* setup;  // xrandr commands run before the query
    // Position, size and primary flag; the flag is the sole difference between the two cases.
    std::vector<OutputGeometry> outputs;
};

class RandrOutputLayoutTest : public testing::TestWithParam<RandrCase> {};

TEST_P(RandrOutputLayoutTest, ListsTheMonitors) {
    test::XvfbServer xvfb({"-screen", "0", "640x480x24"});
    if (*GetParam().setup != '\0') {
        // A failed command stops the case here, since the query would otherwise describe an
        // unchanged server.
        ASSERT_EQ(xvfb.run(GetParam().setup), 0);
    }
    // Built after the commands, so the layout it reads already includes them.
    RandrOutputLayout layout(xvfb.display());
    EXPECT_EQ(layout.outputs(), GetParam().outputs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RandrOutputLayoutTest,
    testing::Values(
        RandrCase{"NoPrimaryMarked", "", {{0, 0, 640, 480, false}}},
        RandrCase{"PrimaryMarked", "xrandr --output screen --primary", {{0, 0, 640, 480, true}}}),
    [](const testing::TestParamInfo<RandrCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
