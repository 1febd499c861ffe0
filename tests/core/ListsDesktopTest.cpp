#include <gtest/gtest.h>

#include <string>

#include "core/ListsDesktop.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    const char* currentDesktop;
    bool kde;
};

class ListsDesktopTest : public testing::TestWithParam<Case> {};

TEST_P(ListsDesktopTest, FindsTheNameInTheList) {
    EXPECT_EQ(ListsDesktop(GetParam().currentDesktop, "KDE"), GetParam().kde);
}

INSTANTIATE_TEST_SUITE_P(Values, ListsDesktopTest,
                         testing::Values(Case{"Unset", nullptr, false}, Case{"Empty", "", false},
                                         Case{"Alone", "KDE", true}, Case{"OtherCase", "kde", true},
                                         Case{"SecondInTheList", "plasma:KDE", true},
                                         Case{"FirstInTheList", "KDE:custom", true},
                                         Case{"Gnome", "ubuntu:GNOME", false},
                                         Case{"PartOfAName", "KDEish:XKDE", false},
                                         Case{"EmptyEntries", "::", false}),
                         [](const testing::TestParamInfo<Case>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace grablet
