#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/DesktopPrintHold.h"

namespace grablet {
namespace {

// What happens, in order: the portal binds our shortcut to a trigger, or the desktop's
// screenshot binding is read (at first or after a change).
struct Bound {
    const char* trigger;
};
using Binding = std::vector<std::string>;
using Event = std::variant<Bound, Binding>;

struct Case {
    const char* name;
    std::vector<Event> events;
    int tells;
    int renewals;
    bool heldAtEnd;
};

class DesktopPrintHoldTest : public testing::TestWithParam<Case> {};

TEST_P(DesktopPrintHoldTest, TellsOnceAndRenewsWhenPrintIsFreed) {
    DesktopPrintHold hold;
    int tells = 0;
    int renewals = 0;
    for (const Event& event : GetParam().events) {
        const DesktopPrintHold::Step step = std::holds_alternative<Bound>(event)
                                                ? hold.bound(std::get<Bound>(event).trigger)
                                                : hold.desktopBinding(std::get<Binding>(event));
        tells += step.tell ? 1 : 0;
        renewals += step.renew ? 1 : 0;
    }
    EXPECT_EQ(tells, GetParam().tells);
    EXPECT_EQ(renewals, GetParam().renewals);
    EXPECT_EQ(hold.held(), GetParam().heldAtEnd);
}

const Binding kGnomeDefault{"Print"};
const Binding kFreed{};

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopPrintHoldTest,
    testing::Values(
        // GNOME 48+ out of the box: bound, yet the shell's tool has the key.
        Case{"HeldAtStart", {kGnomeDefault, Bound{"Press Print"}}, 1, 0, true},
        Case{"BindingReadAfterTheSession", {Bound{"Press Print"}, kGnomeDefault}, 1, 0, true},
        // The user frees it: a new session, whose binding then holds.
        Case{"Freed", {kGnomeDefault, Bound{"Press Print"}, kFreed}, 1, 1, false},
        Case{"FreedThenBoundAgain",
             {kGnomeDefault, Bound{"Press Print"}, kFreed, Bound{"Press Print"}},
             1,
             1,
             false},
        // Taken back after we had it and freed again: said no second time, renewed again.
        Case{"TakenBackAndFreedAgain",
             {kGnomeDefault, Bound{"Press Print"}, kFreed, Bound{"Press Print"}, kGnomeDefault,
              kFreed},
             1,
             2,
             false},
        Case{"SaidOnceAcrossSessions",
             {kGnomeDefault, Bound{"Press Print"}, Bound{"Press Print"}},
             1,
             0,
             true},
        // Nothing to free.
        Case{"FreeFromTheStart", {kFreed, Bound{"Press Print"}}, 0, 0, false},
        Case{"AnotherKeyChosen", {kGnomeDefault, Bound{"Press Super+S"}}, 0, 0, false},
        Case{"ModifiedPrintChosen", {kGnomeDefault, Bound{"Press Shift+Print"}}, 0, 0, false},
        Case{"DesktopUsesShiftPrint", {Binding{"<Shift>Print"}, Bound{"Press Print"}}, 0, 0, false},
        Case{"KdeWording", {kGnomeDefault, Bound{"Print"}}, 1, 0, true},
        // Not known yet: the session's key, or the desktop's binding.
        Case{"NoSessionYet", {kGnomeDefault, kFreed}, 0, 0, false},
        Case{"NoBindingRead", {Bound{"Press Print"}}, 0, 0, false},
        // A second accelerator beside Print holds it all the same.
        Case{"OneOfTwo", {Binding{"<Super>s", "Print"}, Bound{"Press Print"}}, 1, 0, true}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
