#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CommandLine.h"

namespace grablet {
namespace {

struct Case {
    const char* name;
    std::vector<const char*> arguments;
    LauncherCommand command;
    const char* offending;
    bool valueMissing = false;
    const char* display = nullptr;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Decides) {
    std::vector<const char*> argv{"grablet"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());

    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());

    EXPECT_EQ(line.command, GetParam().command);
    if (GetParam().offending == nullptr) {
        EXPECT_EQ(line.offending, nullptr);
    } else {
        ASSERT_NE(line.offending, nullptr);
        EXPECT_STREQ(line.offending, GetParam().offending);
    }
    EXPECT_EQ(line.valueMissing, GetParam().valueMissing);
    if (GetParam().display == nullptr) {
        EXPECT_EQ(line.display, nullptr);
    } else {
        ASSERT_NE(line.display, nullptr);
        EXPECT_STREQ(line.display, GetParam().display);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        Case{"Nothing", {}, LauncherCommand::Run, nullptr},
        Case{"Capture", {"--capture"}, LauncherCommand::Capture, nullptr},
        Case{"CaptureTwice", {"--capture", "--capture"}, LauncherCommand::Capture, nullptr},
        Case{"Help", {"--help"}, LauncherCommand::Help, nullptr},
        Case{"ShortHelp", {"-h"}, LauncherCommand::Help, nullptr},
        Case{"Version", {"--version"}, LauncherCommand::Version, nullptr},
        Case{"HelpBeforeVersion", {"--version", "--help"}, LauncherCommand::Help, nullptr},
        Case{"HelpInsteadOfACapture", {"--capture", "--help"}, LauncherCommand::Help, nullptr},
        Case{"VersionInsteadOfACapture",
             {"--capture", "--version"},
             LauncherCommand::Version,
             nullptr},
        Case{"UnknownOption", {"--frobnicate"}, LauncherCommand::Misuse, "--frobnicate"},
        Case{"UnknownOptionBesideACapture", {"--capture", "-x"}, LauncherCommand::Misuse, "-x"},
        Case{"UnknownOptionBeforeHelp", {"--nope", "--help"}, LauncherCommand::Misuse, "--nope"},
        Case{"FirstUnknownIsNamed", {"-a", "-b"}, LauncherCommand::Misuse, "-a"},
        Case{"AnOperand", {"picture.jpg"}, LauncherCommand::Misuse, "picture.jpg"},
        Case{"OptionWithAValue", {"--capture=now"}, LauncherCommand::Misuse, "--capture=now"},
        Case{"Empty", {""}, LauncherCommand::Misuse, ""},
        Case{"PrefixIsNotEnough", {"--cap"}, LauncherCommand::Misuse, "--cap"},
        Case{"Bogus", {"--bogus"}, LauncherCommand::Misuse, "--bogus"},
        // Qt's own options go on to Qt: a session manager's restart command, a display, a
        // platform, a style.
        Case{"SessionRestore", {"-session", "10a3b5c7d9e-1_12"}, LauncherCommand::Run, nullptr},
        Case{"SessionWithTwoDashes", {"--session", "id"}, LauncherCommand::Run, nullptr},
        Case{"Display", {"-display", ":1"}, LauncherCommand::Run, nullptr, false, ":1"},
        Case{"DisplayWithTwoDashes",
             {"--display", ":2"},
             LauncherCommand::Run,
             nullptr,
             false,
             ":2"},
        Case{"Platform", {"-platform", "xcb"}, LauncherCommand::Run, nullptr},
        Case{"Style", {"-style", "Fusion"}, LauncherCommand::Run, nullptr},
        Case{"StyleInline", {"-style=Fusion"}, LauncherCommand::Run, nullptr},
        Case{"Switches",
             {"-reverse", "-widgetcount", "-nograb", "-dograb"},
             LauncherCommand::Run,
             nullptr},
        Case{"ARestartCommand",
             {"-session", "id", "-display", ":3", "-platform", "xcb", "-name", "grablet"},
             LauncherCommand::Run,
             nullptr,
             false,
             ":3"},
        // The value is the next argument, whatever it is, as Qt takes it.
        Case{"AValueThatLooksLikeAnOption",
             {"-qwindowtitle", "--help"},
             LauncherCommand::Run,
             nullptr},
        Case{"QtOptionsBesideACapture",
             {"-display", ":1", "--capture"},
             LauncherCommand::Capture,
             nullptr},
        Case{"QtOptionsBesideHelp", {"--help", "-style", "Fusion"}, LauncherCommand::Help, nullptr},
        Case{"StyleWithoutItsValue", {"-style"}, LauncherCommand::Misuse, "-style", true},
        Case{"SessionWithoutItsValue",
             {"--capture", "-session"},
             LauncherCommand::Misuse,
             "-session",
             true},
        Case{"DisplayWithoutItsValue", {"-display"}, LauncherCommand::Misuse, "-display", true},
        Case{"QtOptionThenBogus",
             {"-platform", "xcb", "--bogus"},
             LauncherCommand::Misuse,
             "--bogus"},
        Case{"QtSwitchTakesNoValue", {"-reverse", "rtl"}, LauncherCommand::Misuse, "rtl"},
        Case{"ThreeDashes", {"---platform", "xcb"}, LauncherCommand::Misuse, "---platform"},
        Case{"InlineOnlyWhereQtReadsIt",
             {"-platform=xcb"},
             LauncherCommand::Misuse,
             "-platform=xcb"},
        Case{"QtOptionPrefixIsNotEnough", {"-plat", "xcb"}, LauncherCommand::Misuse, "-plat"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
