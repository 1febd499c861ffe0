#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SnippingToolNotice.h"
#include "core/Utf8CharacterLength.h"

namespace grablet {
namespace {

// The setting as each switch-on finds it, and counts of reads.
class ScriptedSetting : public PrintKeySetting {
public:
    [[nodiscard]] bool opensSystemCapture() const override {
        const bool value = reads_ < script.size() ? script[reads_] : script.back();
        ++reads_;
        return value;
    }
    std::vector<bool> script;

private:
    mutable std::size_t reads_ = 0;
};

struct NoticeCase {
    const char* name;
    // The setting at each switch-on, and whether the notice is shown then.
    std::vector<bool> setting;
    std::vector<bool> shown;
};

class SnippingToolNoticeTest : public testing::TestWithParam<NoticeCase> {};

TEST_P(SnippingToolNoticeTest, TellsOnceWhenTheSettingIsOn) {
    ScriptedSetting setting;
    setting.script = GetParam().setting;
    SnippingToolNotice notice(setting);
    std::vector<bool> shown;
    for (std::size_t i = 0; i < GetParam().setting.size(); ++i)
        shown.push_back(notice.captureSwitchedOn());
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnippingToolNoticeTest,
    testing::Values(NoticeCase{"Off", {false, false, false}, {false, false, false}},
                    NoticeCase{"On", {true, true, true}, {true, false, false}},
                    NoticeCase{
                        "SwitchedOnLater", {false, false, true, true}, {false, false, true, false}},
                    NoticeCase{"OnThenOffThenOn", {true, false, true}, {true, false, false}}),
    [](const testing::TestParamInfo<NoticeCase>& row) { return std::string(row.param.name); });

// The balloon holds 63 and 255 UTF-16 units with the terminating zero; every character
// here is in the basic plane, one unit each.
std::size_t Characters(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); i += Utf8CharacterLength(utf8, i)) ++count;
    return count;
}

TEST(SnippingToolNoticeTextTest, FitsANotificationBalloon) {
    EXPECT_LE(Characters(SnippingToolNotice::kTitle), 63U);
    EXPECT_LE(Characters(SnippingToolNotice::kText), 255U);
    EXPECT_NE(std::string(SnippingToolNotice::kText).find("Accessibility"), std::string::npos);
}

}  // namespace
}  // namespace grablet
