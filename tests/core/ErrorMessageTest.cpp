#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/ErrorMessage.h"

namespace grablet {
namespace {

struct BodyCase {
    const char* name;
    std::string message;
    std::string lineBreak;
    std::string body;
    friend void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorDialogBodyTest : public testing::TestWithParam<BodyCase> {};

TEST_P(ErrorDialogBodyTest, MessageEmptyLineInstructions) {
    EXPECT_EQ(ErrorDialogBody(GetParam().message, GetParam().lineBreak), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorDialogBodyTest,
    testing::Values(
        BodyCase{"FullStopAppended", "Unable to create file \"C:\\x\\a.jpg\"", "\r\n",
                 "Unable to create file \"C:\\x\\a.jpg\".\r\n\r\nPress OK to ignore and risk "
                 "data corruption.\r\nPress Cancel to kill the program."},
        BodyCase{"FullStopKept", "Error while saving bitmap.", "\n",
                 "Error while saving bitmap.\n\nPress OK to ignore and risk data "
                 "corruption.\nPress Cancel to kill the program."},
        BodyCase{"EmptyGetsNoFullStop", "", "\r",
                 "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the "
                 "program."},
        BodyCase{"Utf8", "Нет места", "\n",
                 "Нет места.\n\nPress OK to ignore and risk data corruption.\nPress Cancel "
                 "to kill the program."},
        BodyCase{"OnlyDotInside", "a.b", "\n",
                 "a.b.\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill "
                 "the program."}),
    [](const auto& param) { return std::string(param.param.name); });

struct LeadCase {
    const char* name;
    std::string bytes;
    bool complete;
    friend void PrintTo(const LeadCase& c, std::ostream* out) { *out << c.name; }
};

class LeadBytesTest : public testing::TestWithParam<LeadCase> {};

TEST_P(LeadBytesTest, Rule) { EXPECT_EQ(LeadBytesComplete(GetParam().bytes), GetParam().complete); }

INSTANTIATE_TEST_SUITE_P(Bytes, LeadBytesTest,
                         testing::Values(LeadCase{"Ascii", "abc", true},
                                         LeadCase{"TwoByte", "\xd0\x9d", true},
                                         LeadCase{"ThreeByte", "\xe2\x82\xac", true},
                                         LeadCase{"FourByte", "\xf0\x9f\x98\x80", true},
                                         LeadCase{"LoneContinuationIsNoFault", "a\x80\xbf", true},
                                         LeadCase{"BytesAbove247AreNoFault", "\xf8\xff", true},
                                         LeadCase{"LeadFollowedByAscii",
                                                  "\xd0"
                                                  "a",
                                                  false},
                                         LeadCase{"EndsInsideSequence", "ok\xe2\x82", false},
                                         LeadCase{"Cp1251Text", "\xcd\xe5\xf2", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace grablet
