#include <gtest/gtest.h>

#include "platform/x11/XWaylandCheck.h"
#include "support/XvfbServer.h"

namespace grablet {
namespace {

// An X server of its own, whose root is the screen, is never taken for XWayland (the
// program would then leave its real screen for a portal).
TEST(XWaylandCheckTest, AnXServerOfItsOwnIsNotXWayland) {
    test::XvfbServer xvfb({"-screen", "0", "640x480x24"});
    EXPECT_FALSE(XWaylandCheck(xvfb.display()));
}

TEST(XWaylandCheckTest, NoDisplayIsNotXWayland) { EXPECT_FALSE(XWaylandCheck(":4095")); }

}  // namespace
}  // namespace grablet
