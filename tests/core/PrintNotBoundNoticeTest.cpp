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
                    // GNOME or KDE refused: the user is to free Print or bind a key to
                    // `grablet --capture`.
                    Case{"NothingServes", {.first = true}, true},
                    // labwc, Wayfire: no portal to fail; the desktop's own bindings are named
                    // instead.
                    Case{"NoShortcutsPortal", {.first = true, .noShortcutsPortal = true}, false},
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
