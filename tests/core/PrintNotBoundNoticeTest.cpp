#include <gtest/gtest.h>

#include <string>

#include "core/PrintNotBoundNotice.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    PrintSources sources;
    bool told;
};

class PrintNotBoundNoticeTest : public testing::TestWithParam<Case> {};

TEST_P(PrintNotBoundNoticeTest, TellsOnlyWhenNothingServesPrint) {
    EXPECT_EQ(PrintNotBoundNotice(GetParam().sources), GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintNotBoundNoticeTest,
    testing::Values(Case{"PortalBound", {.first = true, .portalBound = true}, false},
                    // GNOME or KDE refused, or a desktop without the portal and without bindings of
                    // its own: the user is to bind a key to `grablet --capture`.
                    Case{"NothingServes", {.first = true}, true},
                    // sway: no shortcuts portal, its own bindings bring Print.
                    Case{"CompositorBindings", {.first = true, .compositorBindings = true}, false},
                    Case{"PortalAndCompositorBindings",
                         {.first = true, .portalBound = true, .compositorBindings = true},
                         false},
                    // A second program: Print is the first one's, which says so itself.
                    Case{"SecondProgram", {.first = false}, false}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
