#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PortalPattern.h"
#include "core/ScreenReadError.h"
#include "platform/portal/PortalScreenSource.h"
#include "support/TempDir.h"
#include "support/bus/BusWait.h"
#include "support/bus/PrivateBus.h"
#include "support/bus/SpawnedProcess.h"

namespace grablet {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAnswerBound{10000};

class FakeLayout : public OutputLayoutSource {
public:
    explicit FakeLayout(std::vector<OutputGeometry> outputs) : outputs_(std::move(outputs)) {}
    std::vector<OutputGeometry> outputs() override { return outputs_; }

private:
    std::vector<OutputGeometry> outputs_;
};

// A private bus, optionally with the fake portal answering in one way, writing its
// picture into a folder of its own. `registry`: how the portal's registry answers ("none":
// it has none, as 1.16); the portal then notes every call in calls().
class PortalSession {
public:
    explicit PortalSession(const char* answer, int width = 400, int height = 200,
                           const char* registry = nullptr)
        : width_(width), height_(height), registry_(registry) {
        if (answer != nullptr) startPortal(answer);
    }

    [[nodiscard]] const std::string& address() const { return bus_.address(); }
    // The portal process ends.
    void stopPortal() { portal_.reset(); }
    // A new portal process, answering in its own way, takes the running one's place.
    void startPortal(const char* answer) {
        stopPortal();
        std::vector<std::string> argv{FAKE_PORTAL, answer, picture(), std::to_string(width_),
                                      std::to_string(height_)};
        if (registry_ != nullptr) {
            argv.emplace_back(registry_);
            argv.push_back(log());
        }
        portal_ = std::make_unique<test::SpawnedProcess>(
            argv, std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + bus_.address()});
    }
    [[nodiscard]] std::string picture() const { return (dir_.path() / "shot.png").string(); }
    [[nodiscard]] const test::TempDir& dir() const { return dir_; }
    // The portal's calls in the order they came: "Register <app id> <sender>",
    // "Screenshot <sender>".
    [[nodiscard]] std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    [[nodiscard]] std::string log() const { return (logDir_.path() / "calls").string(); }

    int width_;
    int height_;
    const char* registry_;
    test::TempDir dir_;
    test::TempDir logDir_;
    test::PrivateBus bus_;
    std::unique_ptr<test::SpawnedProcess> portal_;
};

// Two monitors of 100x100 side by side, the second primary; the fake's picture is
// 400x200, so at scale 2.
const std::vector<OutputGeometry> kLayout{{0, 0, 100, 100, false}, {100, 0, 100, 100, true}};

std::string GrabError(PortalScreenSource& source) {
    try {
        (void)source.grab();
    } catch (const ScreenReadError& e) {
        return e.what();
    }
    return "no error";
}

// Pixels of the frame that are not the fake portal's pattern at the primary's place.
int WrongPixels(const FrameView& frame) {
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.pixels + static_cast<std::size_t>(y) * frame.stride +
                                    static_cast<std::size_t>(x) * 4;
            const QRgb expected = test::PortalPattern(200 + x, y);
            if (p[0] != qBlue(expected) || p[1] != qGreen(expected) || p[2] != qRed(expected)) {
                ++wrong;
            }
        }
    }
    return wrong;
}

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST(PortalScreenSourceTest, CutsThePrimaryMonitorOutOfThePicture) {
    PortalSession session("picture");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    const FrameView frame = source.grab();

    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 200);
    ASSERT_GE(frame.stride, 400u * 4u);
    EXPECT_EQ(WrongPixels(frame), 0);
}

// Another program of the user's answers on our request path before the portal does, naming
// a file of its choice: it is neither read, removed nor saved, and the portal's answer
// still counts.
TEST(PortalScreenSourceTest, IgnoresAnAnswerFromAnotherConnection) {
    PortalSession session("forged-first");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    const FrameView frame = source.grab();

    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 200);
    EXPECT_EQ(WrongPixels(frame), 0);
    EXPECT_EQ(session.dir().entries(), std::set<std::string>{"forged.png"});
}

// The desktop takes 2 s (a permission dialog): request() returns at once, the caller's
// event loop keeps running, and readyFd() wakes it when the picture is in.
TEST(PortalScreenSourceTest, RequestReturnsAtOnceAndTheCallerKeepsRunning) {
    PortalSession session("slow");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);

    const auto start = std::chrono::steady_clock::now();
    source.request();
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(100));
    EXPECT_FALSE(source.ready());
    EXPECT_FALSE(Readable(source.readyFd()));

    ASSERT_TRUE(test::WaitUntil([&source] { return source.ready(); }));
    EXPECT_TRUE(Readable(source.readyFd()));
    // About 40 in the fake's 2 s; a loop blocked by the read would give 0 or 1.
    EXPECT_GE(ticks, 10);
    const FrameView frame = source.grab();
    EXPECT_EQ(WrongPixels(frame), 0);
    EXPECT_FALSE(Readable(source.readyFd()));
}

// The desktop takes the call at once but answers long after the bound (a person at its
// permission dialog, here 2 s against 0.3 s): the read waits, and the late Allow gives the
// picture the user pressed for.
TEST(PortalScreenSourceTest, ALateAllowGivesThePicture) {
    PortalSession session("slow");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, milliseconds(300), session.address());

    source.request();
    ASSERT_TRUE(test::WaitUntil([&source] { return source.ready(); }));

    const FrameView frame = source.grab();
    EXPECT_EQ(frame.width, 200);
    EXPECT_EQ(WrongPixels(frame), 0);
    EXPECT_EQ(session.dir().entries(), std::set<std::string>{});
}

// The read is dropped (the switch turned off) while the desktop still asks: the picture of
// the answer that comes afterwards is removed all the same.
TEST(PortalScreenSourceTest, RemovesTheFileOfAnAnswerNobodyWaitsFor) {
    PortalSession session("slow");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    source.request();
    // The fake paints its file when the call reaches it, and answers 2 s later.
    ASSERT_TRUE(test::WaitUntil([&session] { return session.dir().entries().count("shot.png"); }));
    source.release();

    EXPECT_TRUE(test::WaitUntil([&session] { return session.dir().entries().empty(); }));
    EXPECT_FALSE(source.ready());
}

// The desktop took the call, then its portal ended before answering: the read ends with
// that, instead of waiting for an answer that cannot come.
TEST(PortalScreenSourceTest, APortalThatEndsWhileAskingEndsTheRead) {
    PortalSession session("never");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, milliseconds(300), session.address());

    source.request();
    // The fake paints its file when the call reaches it, and never answers. Past twice the
    // bound the desktop has taken the call, and the read still waits for its answer.
    ASSERT_TRUE(test::WaitUntil([&session] { return session.dir().entries().count("shot.png"); }));
    const QDeadlineTimer pastTheBound(600);
    EXPECT_FALSE(test::WaitUntil([&] { return source.ready() || pastTheBound.hasExpired(); }) &&
                 source.ready());
    session.stopPortal();

    ASSERT_TRUE(test::WaitUntil([&source] { return source.ready(); }));
    EXPECT_EQ(GrabError(source),
              "Unable to read the screen: the screenshot portal ended before it answered; press "
              "Print again");
}

const std::string kPortalEnded =
    "the screenshot portal ended before it answered; press Print again";

struct PortalEndCase {
    const char* name;
    const char* answer;
    std::string error;  // empty: the picture
    int rounds;         // many where the outcome turns on which message comes first
};

class PortalEndTest : public testing::TestWithParam<PortalEndCase> {};

// The portal ends (a crash, a restart, an update) or stumbles around one read, round after
// round: each read ends as the case says, and the next one, from a portal that works,
// gives the picture. A read that never ends would leave the capture switch busy, every
// later Print ignored.
TEST_P(PortalEndTest, EveryReadEndsAndTheNextOneWorks) {
    const PortalEndCase& c = GetParam();
    PortalSession session(nullptr);
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    for (int round = 0; round < c.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        session.startPortal(c.answer);
        source.request();
        ASSERT_TRUE(test::WaitUntil([&source] { return source.ready(); }));
        if (c.error.empty()) {
            EXPECT_EQ(WrongPixels(source.grab()), 0);
        } else {
            EXPECT_EQ(GrabError(source), "Unable to read the screen: " + c.error);
        }

        session.startPortal("picture");
        source.request();
        ASSERT_TRUE(test::WaitUntil([&source] { return source.ready(); }));
        EXPECT_EQ(WrongPixels(source.grab()), 0);
        // Each portal paints the same file: taken with the picture, none is left behind.
        session.stopPortal();
        EXPECT_EQ(session.dir().entries(), std::set<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalEndTest,
    testing::Values(
        // Its end may reach us before or after the call's reply has.
        PortalEndCase{"AnswersTheCallAndEnds", "answer-and-end", kPortalEnded, 20},
        PortalEndCase{"EndsBeforeItAnswersTheCall", "end-unanswered", kPortalEnded, 20},
        PortalEndCase{"EndsWhileItAsks", "end-while-asking", kPortalEnded, 5},
        // The second Response finds nobody listening and no file to take.
        PortalEndCase{"AnswersTwice", "picture-twice", {}, 5}),
    [](const testing::TestParamInfo<PortalEndCase>& row) { return std::string(row.param.name); });

// The capture is switched off while the desktop asks (a permission dialog up): the portal
// is told to close the request, and switching on again leaves only the new one open.
TEST(PortalScreenSourceTest, SwitchingOffClosesTheDesktopsRequest) {
    PortalSession session("never", 400, 200, "none");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());
    const auto count = [&session](const std::string& call) {
        int n = 0;
        for (const std::string& line : session.calls()) n += line.rfind(call, 0) == 0 ? 1 : 0;
        return n;
    };

    source.request();
    ASSERT_TRUE(test::WaitUntil([&] { return count("Screenshot ") == 1; }));
    source.release();
    ASSERT_TRUE(test::WaitUntil([&] { return count("Close ") == 1; }));
    source.request();
    ASSERT_TRUE(test::WaitUntil([&] { return count("Screenshot ") == 2; }));

    const std::vector<std::string> calls = session.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind("Screenshot ", 0), 0u);
    EXPECT_EQ(calls[1].rfind("Close /org/freedesktop/portal/desktop/request/", 0), 0u);
    EXPECT_EQ(calls[2], calls[0]);
    EXPECT_FALSE(source.ready());
}

// The screenshot helper's own connection gives the portal our name before its first call,
// once for the portal process.
TEST(PortalScreenSourceTest, RegistersItsNameBeforeItsFirstCall) {
    PortalSession session("picture", 400, 200, "names");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    (void)source.grab();
    (void)source.grab();

    const std::vector<std::string> calls = session.calls();
    ASSERT_EQ(calls.size(), 3u);
    const std::string sender = calls[1].substr(std::string("Screenshot ").size());
    EXPECT_EQ(calls[0], "Register io.github.grablet.Grablet " + sender);
    EXPECT_EQ(calls[1], "Screenshot " + sender);
    EXPECT_EQ(calls[2], "Screenshot " + sender);
}

struct RegistrationCase {
    const char* name;
    const char* registry;
    std::string error;
};

class PortalRegistrationTest : public testing::TestWithParam<RegistrationCase> {};

// Whatever the portal said to our name, the screenshot is asked for; when the desktop then
// refuses it, the message names the step that lets the user allow Grablet.
TEST_P(PortalRegistrationTest, ARefusalSaysWhatTheNameNeeds) {
    const RegistrationCase& c = GetParam();
    PortalSession session("fail", 400, 200, c.registry);
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    EXPECT_EQ(GrabError(source),
              "Unable to read the screen: the desktop refused the screenshot" + c.error);
}

// Known by name, the refusal says both ways out on GNOME: the focus for a first ask, the
// Settings switch after a Deny.
const std::string kAllowForGrablet =
    ". GNOME asks for screenshot permission only while Grablet's window has the focus: bring "
    "Grablet's window to the front and press Print. If you denied it before, GNOME does not "
    "ask again: switch on Settings → Apps → Grablet → Screenshots, then press Print";
const std::string kInstall =
    ": install the desktop file io.github.grablet.Grablet.desktop (the package puts it in "
    "/usr/share/applications; a copy in ~/.local/share/applications serves too), then start "
    "Grablet again";

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalRegistrationTest,
    testing::Values(RegistrationCase{"Registered", "names", kAllowForGrablet},
                    // Named by our own earlier Register.
                    RegistrationCase{"AlreadyNamed", "named-already", kAllowForGrablet},
                    RegistrationCase{"NoRegistry", "none", kAllowForGrablet},
                    RegistrationCase{"NoDesktopFile", "no-desktop-file",
                                     "; the desktop does not know Grablet by name" + kInstall},
                    RegistrationCase{
                        "Refused", "refuses",
                        "; the desktop refused Grablet's name (Could not register app ID: no)" +
                            kInstall}),
    [](const testing::TestParamInfo<RegistrationCase>& row) {
        return std::string(row.param.name);
    });

// The program ends while the desktop still holds the request (a dialog up): the portal is
// told with Request.Close.
TEST(PortalScreenSourceTest, ClosesTheOpenRequestWhenDestroyed) {
    PortalSession session("slow", 400, 200, "none");
    FakeLayout layout(kLayout);
    auto source = std::make_unique<PortalScreenSource>(layout, kAnswerBound, session.address());
    source->request();
    // The fake paints its file when the call reaches it.
    ASSERT_TRUE(test::WaitUntil([&session] { return session.dir().entries().count("shot.png"); }));

    source.reset();

    EXPECT_TRUE(test::WaitUntil([&session] {
        const std::vector<std::string> calls = session.calls();
        return calls.size() == 2 && calls[1].rfind("Close ", 0) == 0;
    }));
}

// The desktop's clock, or a network home's, is no witness: an old file the portal names is
// its picture.
TEST(PortalScreenSourceTest, TakesAPictureWithAnOldModificationTime) {
    PortalSession session("existing");
    QImage picture(400, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) picture.setPixel(x, y, test::PortalPattern(x, y));
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(session.picture()), "PNG"));
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, session.picture().c_str(), times, 0), 0);
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    const FrameView frame = source.grab();

    EXPECT_EQ(WrongPixels(frame), 0);
    EXPECT_EQ(session.dir().entries(), std::set<std::string>{});
}

TEST(PortalScreenSourceTest, RemovesThePortalsFileAndNoOther) {
    PortalSession session("picture");
    std::ofstream(session.dir().path() / "other.png") << "kept";
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    (void)source.grab();
    EXPECT_EQ(session.dir().entries(), std::set<std::string>{"other.png"});
    // The portal writes the same file for every request.
    (void)source.grab();
    EXPECT_EQ(session.dir().entries(), std::set<std::string>{"other.png"});
}

TEST(PortalScreenSourceTest, RunsNoEventLoopOnTheCallingThread) {
    PortalSession session("picture");
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound, session.address());
    QObject context;
    bool dispatched = false;
    QMetaObject::invokeMethod(
        &context, [&dispatched] { dispatched = true; }, Qt::QueuedConnection);

    (void)source.grab();

    EXPECT_FALSE(dispatched);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dispatched);
}

// The desktop never takes the call: the plain message, at the bound.
TEST(PortalScreenSourceTest, GivesUpAfterTheTimeout) {
    PortalSession session("silent");
    FakeLayout layout(kLayout);
    const milliseconds timeout{300};
    PortalScreenSource source(layout, timeout, session.address());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GrabError(source),
              "Unable to read the screen: the desktop did not answer within 0.3 s (is "
              "xdg-desktop-portal running?)");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, timeout);
    EXPECT_LT(waited, kAnswerBound);
}

struct FailureCase {
    const char* name;
    const char* answer;  // null: no portal on the bus
    std::vector<OutputGeometry> layout;
    int pictureHeight;
    std::string error;
    std::set<std::string> left;
};

class PortalFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PortalFailureTest, SaysWhyAndLeavesOnlyWhatWasThere) {
    const FailureCase& c = GetParam();
    PortalSession session(c.answer, 400, c.pictureHeight);
    FakeLayout layout(c.layout);
    PortalScreenSource source(layout, kAnswerBound, session.address());

    EXPECT_EQ(GrabError(source), "Unable to read the screen: " + c.error);
    EXPECT_EQ(session.dir().entries(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalFailureTest,
    testing::Values(
        FailureCase{"Cancelled",
                    "cancel",
                    kLayout,
                    200,
                    "the screenshot was cancelled on the desktop; press Print again",
                    {}},
        FailureCase{"Refused",
                    "fail",
                    kLayout,
                    200,
                    "the desktop refused the screenshot" + kAllowForGrablet,
                    {}},
        FailureCase{"NoPortal",
                    nullptr,
                    kLayout,
                    200,
                    "no screenshot portal on the session bus (install xdg-desktop-portal and "
                    "the desktop's backend)",
                    {}},
        FailureCase{"MissingPicture",
                    "existing",
                    kLayout,
                    200,
                    "the desktop's picture file is missing or not a plain file of this user's; "
                    "press Print again",
                    {}},
        FailureCase{"NotAPicture",
                    "not-a-picture",
                    kLayout,
                    200,
                    "the desktop's picture file is not a picture; press Print again",
                    {}},
        // Was cut at the picture's lower edge and saved.
        FailureCase{"HeightDoesNotMatch",
                    "picture",
                    kLayout,
                    150,
                    "the desktop's picture does not match the screen layout (400x150 against "
                    "200x100); press Print again",
                    {}},
        FailureCase{"PrimaryOutsideThePicture",
                    "picture",
                    {{0, 0, 100, 100, false}, {0, 100, 100, 100, true}},
                    200,
                    "the desktop's picture does not match the screen layout (400x200 against "
                    "100x200); press Print again",
                    {}}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST(PortalScreenSourceTest, NoBus) {
    test::TempDir dir;
    FakeLayout layout(kLayout);
    PortalScreenSource source(layout, kAnswerBound,
                              "unix:path=" + (dir.path() / "no-bus").string());
    EXPECT_EQ(GrabError(source),
              "Unable to read the screen: no session bus (start Grablet from within the "
              "desktop session)");
}

}  // namespace
}  // namespace grablet
