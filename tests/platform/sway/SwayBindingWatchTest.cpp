#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeSwayIpc.h"
#include "platform/sway/SwayBindingWatch.h"
#include "support/TempDir.h"

namespace grablet {
namespace {

using test::FakeSwayIpc;

// Lets the watch's socket notifier run until `done` or a second has passed.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Lets whatever is on the way arrive and be read.
void Settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

class SwayBindingWatchTest : public testing::Test {
protected:
    void SetUp() override {
        sway_ = std::make_unique<FakeSwayIpc>(dir_.str() + "/sway-ipc.sock");
        watch_ = std::make_unique<SwayBindingWatch>(sway_->path());
        ASSERT_TRUE(watch_->watching()) << watch_->whyNot();
        QObject::connect(watch_.get(), &SwayBindingWatch::captureBindingRan,
                         [this] { ++captures_; });
        QObject::connect(watch_.get(), &SwayBindingWatch::stopped,
                         [this](const QString& why) { stopped_.push_back(why.toStdString()); });
        ASSERT_TRUE(sway_->accept());
        std::uint32_t type = 0;
        std::string payload;
        ASSERT_TRUE(sway_->receive(type, payload));
        EXPECT_EQ(type, FakeSwayIpc::kSubscribe);
        EXPECT_EQ(payload, R"(["binding"])");
        sway_->send(FakeSwayIpc::kSubscribe, R"({ "success": true })");
    }

    test::TempDir dir_;
    std::unique_ptr<FakeSwayIpc> sway_;
    std::unique_ptr<SwayBindingWatch> watch_;
    int captures_ = 0;
    std::vector<std::string> stopped_;
};

TEST_F(SwayBindingWatchTest, TellsOnlyOfTheCaptureBinding) {
    sway_->sendBinding("run", "exec /usr/bin/grablet --capture");
    ASSERT_TRUE(ProcessEventsUntil([this] { return captures_ == 1; }));
    sway_->sendBinding("run", "workspace number 2");
    sway_->sendBinding("run", "exec grim");
    // Not a binding that ran: sway names only "run" today, anything else is not a press.
    sway_->sendBinding("added", "exec grablet --capture");
    sway_->send(0x80000000, R"({ "change": "focus" })");
    sway_->sendBinding("run", "exec grablet --capture");
    ASSERT_TRUE(ProcessEventsUntil([this] { return captures_ == 2; }));
    Settle();
    EXPECT_EQ(captures_, 2);
    EXPECT_TRUE(stopped_.empty());
}

TEST_F(SwayBindingWatchTest, ReadsMessagesSplitAndJoinedAnyhow) {
    const std::string one =
        FakeSwayIpc::Frame(FakeSwayIpc::kBindingEvent,
                           R"({"change":"run","binding":{"command":"exec grablet --capture"}})");
    sway_->sendRaw(one.substr(0, 5));
    Settle();
    sway_->sendRaw(one.substr(5, 12));
    Settle();
    EXPECT_EQ(captures_, 0);
    sway_->sendRaw(one.substr(17) + one + one);
    ASSERT_TRUE(ProcessEventsUntil([this] { return captures_ == 3; }));
}

TEST_F(SwayBindingWatchTest, IgnoresAnEventItCannotRead) {
    sway_->send(FakeSwayIpc::kBindingEvent, "{ not json");
    sway_->send(FakeSwayIpc::kBindingEvent,
                R"({"change":"run","binding":"exec grablet --capture"})");
    sway_->sendBinding("run", "exec grablet --capture");
    ASSERT_TRUE(ProcessEventsUntil([this] { return captures_ == 1; }));
    EXPECT_TRUE(watch_->watching());
}

TEST_F(SwayBindingWatchTest, ReadPendingTakesWhatIsWaitingAtOnce) {
    sway_->sendBinding("run", "exec grablet --capture");
    // Without the event loop: the bytes are in the socket already (a local socket delivers
    // on send), as when a `grablet --capture` call is handled first.
    watch_->readPending();
    EXPECT_EQ(captures_, 1);
}

struct StopCase {
    const char* name;
    std::function<void(FakeSwayIpc&)> act;
};

class SwayBindingWatchStopTest : public SwayBindingWatchTest,
                                 public testing::WithParamInterface<StopCase> {};

TEST_P(SwayBindingWatchStopTest, StopsAndSaysWhy) {
    GetParam().act(*sway_);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !stopped_.empty(); }));
    EXPECT_FALSE(watch_->watching());
    EXPECT_EQ(stopped_.front(), watch_->whyNot());
    // Nothing after it counts.
    watch_->readPending();
    EXPECT_EQ(captures_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwayBindingWatchStopTest,
    testing::Values(StopCase{"SwayEnds", [](FakeSwayIpc& sway) { sway.hangUp(); }},
                    StopCase{"NotTheI3Framing",
                             [](FakeSwayIpc& sway) { sway.sendRaw("HTTP/1.1 200 OK\r\n\r\n"); }},
                    StopCase{"HugeLength",
                             [](FakeSwayIpc& sway) {
                                 std::string frame =
                                     FakeSwayIpc::Frame(FakeSwayIpc::kBindingEvent, "{}");
                                 frame[9] = '\x7f';  // the length's top byte
                                 sway.sendRaw(frame);
                             }},
                    StopCase{"SubscriptionRefused",
                             [](FakeSwayIpc& sway) {
                                 sway.send(FakeSwayIpc::kSubscribe, R"({ "success": false })");
                             }}),
    [](const testing::TestParamInfo<StopCase>& row) { return std::string(row.param.name); });

TEST(SwayBindingWatchPeerTest, NoSocketMeansNotWatching) {
    test::TempDir dir;
    SwayBindingWatch watch(dir.str() + "/absent.sock");
    EXPECT_FALSE(watch.watching());
    EXPECT_NE(watch.whyNot().find("absent.sock"), std::string::npos) << watch.whyNot();
}

TEST(SwayBindingWatchPeerTest, RefusesASocketOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to serve the socket as another user";
    test::TempDir dir;
    ASSERT_EQ(::chmod(dir.str().c_str(), 0777), 0);
    const std::string path = dir.str() + "/sway-ipc.sock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        FakeSwayIpc other(path);
        (void)::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    SwayBindingWatch watch(path);
    EXPECT_FALSE(watch.watching());
    EXPECT_NE(watch.whyNot().find("another user"), std::string::npos) << watch.whyNot();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace grablet

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
