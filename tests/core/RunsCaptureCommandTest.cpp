#include <gtest/gtest.h>

#include <string>

#include "core/RunsCaptureCommand.h"

namespace grablet {
namespace {

struct CommandCase {
    const char* name;
    const char* command;
    bool runs;
};

class RunsCaptureCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(RunsCaptureCommandTest, Recognises) {
    EXPECT_EQ(RunsCaptureCommand(GetParam().command), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunsCaptureCommandTest,
    testing::Values(CommandCase{"ByPath", "exec /usr/bin/grablet --capture", true},
                    CommandCase{"ByName", "exec grablet --capture", true},
                    CommandCase{"AmongOtherCommands", "mode default; exec grablet --capture", true},
                    CommandCase{"CommaSeparated", "exec grablet --capture,mode default", true},
                    CommandCase{"ExtraBlanks", "exec\t grablet   --capture ", true},
                    CommandCase{"WithoutTheOption", "exec grablet", false},
                    CommandCase{"AnotherOption", "exec grablet --help --capture", false},
                    CommandCase{"AnotherProgram", "exec grablet-ng --capture", false},
                    CommandCase{"NameOnlyEndsAlike", "exec /opt/notgrablet --capture", false},
                    CommandCase{"FolderNamedLikeIt", "exec /opt/grablet/ --capture", false},
                    CommandCase{"QuotedInAShell", "exec sh -c 'grablet --capture'", false},
                    CommandCase{"OtherTool", "exec grim - | cjpeg", false},
                    CommandCase{"Empty", "", false}),
    [](const testing::TestParamInfo<CommandCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
