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
        Case{"QtsOwnOption", {"-platform", "offscreen"}, LauncherCommand::Misuse, "-platform"},
        Case{"OptionWithAValue", {"--capture=now"}, LauncherCommand::Misuse, "--capture=now"},
        Case{"Empty", {""}, LauncherCommand::Misuse, ""},
        Case{"PrefixIsNotEnough", {"--cap"}, LauncherCommand::Misuse, "--cap"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
