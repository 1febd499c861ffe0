#include <gtest/gtest.h>

#include <string>

#include "core/ChoosePrintBindingHelp.h"
#include "core/Texts.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    const char* currentDesktop;
    bool swayBindingsHeard;
    PrintBindingHelp help;
    // What the user must be able to copy from the line.
    const char* says;
};

class ChoosePrintBindingHelpTest : public testing::TestWithParam<Case> {};

TEST_P(ChoosePrintBindingHelpTest, NamesTheDesktopsOwnBinding) {
    const Case& c = GetParam();
    const PrintBindingHelp help = ChoosePrintBindingHelp(c.currentDesktop, c.swayBindingsHeard);
    EXPECT_EQ(help, c.help);
    const std::string text = texts::PrintBindingHelpText(help);
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_EQ(text.find("could not be bound"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosePrintBindingHelpTest,
    testing::Values(
        Case{"SwayHeard", "sway", true, PrintBindingHelp::SwayNop,
             "bindsym Print nop grablet --capture"},
        // SWAYSOCK given, whatever the variable says (a session started by hand).
        Case{"SwayHeardUnnamed", nullptr, true, PrintBindingHelp::SwayNop,
             "bindsym Print exec grablet --capture works too"},
        Case{"SwayNotHeard", "sway", false, PrintBindingHelp::SwayExec,
             "bindsym Print exec grablet --capture"},
        Case{"Labwc", "labwc:wlroots", false, PrintBindingHelp::Labwc,
             "<keybind key=\"Print\"><action name=\"Execute\" command=\"grablet --capture\"/>"
             "</keybind>"},
        Case{"Wayfire", "Wayfire", false, PrintBindingHelp::Wayfire,
             "binding_grablet = KEY_SYSRQ and command_grablet = grablet --capture"},
        Case{"WayfireLowerCase", "wayfire", false, PrintBindingHelp::Wayfire, "[command]"},
        Case{"Hyprland", "Hyprland", false, PrintBindingHelp::AnyDesktop,
             "bind Print to: grablet --capture"},
        Case{"Unset", nullptr, false, PrintBindingHelp::AnyDesktop,
             "bind Print to: grablet --capture"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
