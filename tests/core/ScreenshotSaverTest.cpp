#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConvertError.h"
#include "core/FileCreateError.h"
#include "core/ImageWriteError.h"
#include "core/ScreenReadError.h"
#include "core/ScreenshotSaver.h"
#include "support/JpegCheck.h"

namespace grablet {
namespace {

using Log = std::vector<std::string>;

class FakeScreen : public ScreenSource {
public:
    explicit FakeScreen(Log& log) : log_(log) {
        for (int i = 0; i < 16 * 8; ++i) {
            pixels_.insert(pixels_.end(), {static_cast<std::uint8_t>(i), 50, 200, 0});
        }
    }
    FrameView grab() override {
        log_.push_back("grab");
        if (fail) throw ScreenReadError("Unable to read the screen");
        return {pixels_.data(), 16, 8, 64};
    }
    void release() override { log_.push_back("release"); }
    bool fail = false;

private:
    Log& log_;
    std::vector<std::uint8_t> pixels_;
};

class FakeClock : public Clock {
public:
    explicit FakeClock(Log& log) : log_(log) {}
    ClockReading now() const override {
        log_.push_back("clock");
        return {2026, 12, 16, 4, 1, 2, 3, 999};
    }

private:
    Log& log_;
};

class FakeSink : public FileSink {
public:
    explicit FakeSink(Log& log) : log_(log) {}
    std::string writeNew(const std::string& directory, const std::string& stem,
                         std::span<const std::uint8_t> bytes) override {
        log_.push_back("write " + directory + " " + stem);
        written.assign(bytes.begin(), bytes.end());
        if (fail) throw FileCreateError("Unable to create file \"x\"");
        return "returned path";
    }
    std::vector<std::uint8_t> written;
    bool fail = false;

private:
    Log& log_;
};

class ScreenshotSaverTest : public ::testing::Test {
protected:
    ScreenshotSaverTest() {
        formats.shortDateFormat = "dd/mm/yyyy";
        formats.longTimeFormat = "hh:nn:ss";
    }
    Log log;
    FakeScreen screen{log};
    FakeClock clock{log};
    FakeSink sink{log};
    LocaleFormats formats;
    ScreenshotSaver saver{screen, clock, formats, sink};
};

TEST_F(ScreenshotSaverTest, GrabsThenNamesOnceThenWritesTheEncodedFrame) {
    EXPECT_EQ(saver.SaveScreenshot("/some dir"), "returned path");
    EXPECT_EQ(log, (Log{"grab", "clock", "write /some dir 16122026-010203"}));
    const test::RgbImage back = test::DecodeJpeg(sink.written);
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.height, 8);
    // Second capture: a fresh grab and a fresh reading.
    (void)saver.SaveScreenshot("");
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(ScreenshotSaverTest, FailedGrabWritesNothing) {
    screen.fail = true;
    EXPECT_THROW((void)saver.SaveScreenshot("d"), ScreenReadError);
    EXPECT_EQ(log, (Log{"grab"}));
}

TEST_F(ScreenshotSaverTest, NameErrorPassesThroughAndWritesNothing) {
    formats.longTimeFormat = "hh Ax";  // an "A" that starts no AM/PM form
    EXPECT_THROW((void)saver.SaveScreenshot("d"), ConvertError);
    EXPECT_EQ(log, (Log{"grab", "clock"}));
}

TEST_F(ScreenshotSaverTest, SinkErrorPassesThroughUnchanged) {
    sink.fail = true;
    try {
        (void)saver.SaveScreenshot("d");
        FAIL();
    } catch (const FileCreateError& e) {
        EXPECT_STREQ(e.what(), "Unable to create file \"x\"");
    }
}

TEST_F(ScreenshotSaverTest, ReleaseGivesBackTheScreenBuffers) {
    saver.release();
    EXPECT_EQ(log, (Log{"release"}));
}

}  // namespace
}  // namespace grablet
