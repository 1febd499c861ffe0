#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConvertError.h"
#include "core/FileCreateError.h"
#include "core/ScreenReadError.h"
#include "core/ScreenshotSaver.h"
#include "support/FakeClock.h"
#include "support/FakeFileSink.h"
#include "support/FakeScreen.h"
#include "support/JpegCheck.h"

namespace grablet {
namespace {

using test::EventLog;

class ScreenshotSaverTest : public ::testing::Test {
protected:
    ScreenshotSaverTest() {
        formats.shortDateFormat = "dd/mm/yyyy";
        formats.longTimeFormat = "hh:nn:ss";
    }
    EventLog log;
    test::FakeScreen screen{&log};
    test::FakeClock clock{{test::kPinnedReading}, &log};
    test::FakeFileSink sink{'/', &log};
    LocaleFormats formats;
    ScreenshotSaver saver{screen, clock, formats, sink};
};

TEST_F(ScreenshotSaverTest, GrabsThenNamesOnceThenWritesTheEncodedFrame) {
    EXPECT_EQ(saver.SaveScreenshot("/some dir"), "/some dir/16122026-010203.jpg");
    EXPECT_EQ(log, (EventLog{"grab", "clock", "stage /some dir"}));
    const test::RgbImage back = test::DecodeJpeg(sink.files.at("16122026-010203.jpg"));
    EXPECT_EQ(back.width, test::FakeScreen::kWidth);
    EXPECT_EQ(back.height, test::FakeScreen::kHeight);
    // Second capture in the same second: a fresh grab, a fresh reading, the next name.
    EXPECT_EQ(saver.SaveScreenshot("/some dir"), "/some dir/16122026-010203-2.jpg");
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(ScreenshotSaverTest, FailedGrabWritesNothing) {
    screen.fail = true;
    EXPECT_THROW((void)saver.SaveScreenshot("d"), ScreenReadError);
    EXPECT_EQ(log, (EventLog{"grab"}));
}

TEST_F(ScreenshotSaverTest, NameErrorPassesThroughAndWritesNothing) {
    formats.longTimeFormat = "hh Ax";  // an "A" that starts no AM/PM form
    EXPECT_THROW((void)saver.SaveScreenshot("d"), ConvertError);
    EXPECT_EQ(log, (EventLog{"grab", "clock"}));
}

TEST_F(ScreenshotSaverTest, FileErrorPassesThroughWithThePath) {
    sink.stageResult = FileSink::Status::CreateFailed;
    try {
        (void)saver.SaveScreenshot("/gone");
        FAIL();
    } catch (const FileCreateError& e) {
        EXPECT_STREQ(e.what(), "Unable to create file \"/gone/16122026-010203.jpg\"");
    }
    EXPECT_TRUE(sink.files.empty());
}

TEST_F(ScreenshotSaverTest, ReleaseGivesBackTheScreenBuffersAndTheNextCaptureIsTheSame) {
    (void)saver.SaveScreenshot("d");
    saver.release();
    EXPECT_EQ(screen.releases, 1);
    (void)saver.SaveScreenshot("d");
    EXPECT_EQ(screen.grabs, 2);
    // Same screen, same encoder settings: byte for byte the same file after the release.
    EXPECT_EQ(sink.files.at("16122026-010203-2.jpg"), sink.files.at("16122026-010203.jpg"));
}

}  // namespace
}  // namespace grablet
