#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/ScreenReadError.h"
#include "core/ScreenSource.h"
#include "core/Texts.h"
#include "platform/wayland/ExtImageCopySource.h"
#include "platform/wayland/ScriptedCompositor.h"
#include "platform/wayland/SwaySession.h"
#include "platform/wayland/WlrScreencopySource.h"
#include "support/FrameToRgb.h"

namespace grablet {
namespace {

using test::FrameToRgb;
using test::RgbImage;
using test::ScriptedCompositor;
using Unplug = ScriptedCompositor::Unplug;
using Answer = ScriptedCompositor::Answer;

enum class Copy { Wlr, Ext };

std::unique_ptr<ScreenSource> Source(Copy copy, const std::string& display) {
    if (copy == Copy::Wlr) return std::make_unique<WlrScreencopySource>(display);
    return std::make_unique<ExtImageCopySource>(display);
}

// A red monitor at the top left corner, the primary one, and a smaller blue one beside it.
ScriptedCompositor Desktop(Unplug unplug = Unplug::Never, Answer answer = Answer::Picture) {
    return ScriptedCompositor(
        {{"LEFT-1", 0, 0, 640, 480, 0xff0000}, {"RIGHT-1", 640, 0, 320, 200, 0x0000ff}}, unplug,
        answer);
}

class DirectCopyTest : public testing::TestWithParam<Copy> {};

TEST_P(DirectCopyTest, CopiesTheOutputAtTheTopLeftCorner) {
    const ScriptedCompositor compositor = Desktop();
    const auto source = Source(GetParam(), compositor.display());
    const RgbImage copied = FrameToRgb(source->grab());
    EXPECT_EQ(copied.width, 640);
    EXPECT_EQ(copied.height, 480);
    EXPECT_GT(test::ShareOf(copied, "ff0000"), 0.99);
}

INSTANTIATE_TEST_SUITE_P(Copies, DirectCopyTest, testing::Values(Copy::Wlr, Copy::Ext),
                         [](const testing::TestParamInfo<Copy>& row) {
                             return row.param == Copy::Wlr ? "Wlr" : "Ext";
                         });

// The monitor being copied is unplugged while the copy waits for the compositor: whatever
// the compositor answers then, the grab says so in words, and the next grab copies the
// monitor that is primary now.
struct UnplugRow {
    const char* name;
    Copy copy;
    Unplug unplug;
    Answer answer;
};

void PrintTo(const UnplugRow& row, std::ostream* out) { *out << row.name; }

class UnpluggedOutputTest : public testing::TestWithParam<UnplugRow> {};

TEST_P(UnpluggedOutputTest, SaysSoAndTheNextGrabCopiesTheNewPrimary) {
    const UnplugRow& row = GetParam();
    const ScriptedCompositor compositor = Desktop(row.unplug, row.answer);
    const auto source = Source(row.copy, compositor.display());
    try {
        (void)source->grab();
        ADD_FAILURE() << "a picture of a monitor that is gone";
    } catch (const ScreenReadError& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string(ScreenReadError::kPrefix) + texts::kOutputUnplugged);
    }
    const RgbImage next = FrameToRgb(source->grab());
    EXPECT_EQ(next.width, 320);
    EXPECT_EQ(next.height, 200);
    EXPECT_GT(test::ShareOf(next, "0000ff"), 0.99);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UnpluggedOutputTest,
    testing::Values(
        UnplugRow{"WlrWhileDescribingThenPicture", Copy::Wlr, Unplug::WhileDescribing,
                  Answer::Picture},
        UnplugRow{"WlrWhileDescribingThenFailure", Copy::Wlr, Unplug::WhileDescribing,
                  Answer::Failure},
        UnplugRow{"WlrWhileCopyingThenPicture", Copy::Wlr, Unplug::WhileCopying, Answer::Picture},
        UnplugRow{"WlrWhileCopyingThenFailure", Copy::Wlr, Unplug::WhileCopying, Answer::Failure},
        UnplugRow{"ExtWhileDescribingThenPicture", Copy::Ext, Unplug::WhileDescribing,
                  Answer::Picture},
        UnplugRow{"ExtWhileDescribingThenStopped", Copy::Ext, Unplug::WhileDescribing,
                  Answer::Failure},
        UnplugRow{"ExtWhileCopyingThenPicture", Copy::Ext, Unplug::WhileCopying, Answer::Picture},
        UnplugRow{"ExtWhileCopyingThenFailure", Copy::Ext, Unplug::WhileCopying, Answer::Failure}),
    [](const testing::TestParamInfo<UnplugRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
