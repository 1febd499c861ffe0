#include <dbus/dbus.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/PrintInput.h"
#include "platform/dbus/CaptureCommandService.h"
#include "platform/posix/EventFdWakeUp.h"
#include "support/XvfbServer.h"
#include "support/bus/BusWait.h"
#include "support/bus/PrivateBus.h"

namespace grablet {
namespace {

struct Outcome {
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Runs the program with `arguments` in `environment` alone while this process keeps
// serving the bus.
Outcome RunProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(GRABLET_PROGRAM), arguments);
    Outcome outcome;
    EXPECT_TRUE(test::WaitUntil([&] { return program.state() == QProcess::NotRunning; }));
    outcome.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    outcome.standardOutput = QString::fromLocal8Bit(program.readAllStandardOutput());
    outcome.standardError = QString::fromLocal8Bit(program.readAllStandardError());
    return outcome;
}

// `grablet --capture` against the bus at `busAddress` (none when empty).
Outcome RunCaptureCommand(const std::string& busAddress,
                          const QProcessEnvironment& extra = QProcessEnvironment()) {
    QProcessEnvironment environment = extra;
    if (!busAddress.empty()) {
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(busAddress));
    }
    return RunProgram({QStringLiteral("--capture")}, environment);
}

// The running program's side: the service on a connection of its own, feeding a key.
class RunningProgram {
public:
    RunningProgram(const std::string& busAddress, const QString& name)
        : name_(name),
          bus_(QDBusConnection::connectToBus(QString::fromStdString(busAddress), name)),
          service_(std::make_unique<CaptureCommandService>(bus_, [this] {
              ++captures_;
              key_.commandCame(std::chrono::steady_clock::now());
          })) {}
    ~RunningProgram() {
        service_.reset();
        QDBusConnection::disconnectFromBus(name_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    [[nodiscard]] int captures() const { return captures_; }
    [[nodiscard]] bool registered() const { return service_->registered(); }
    PrintInput& key() { return key_; }

private:
    QString name_;
    QDBusConnection bus_;
    int captures_ = 0;
    EventFdWakeUp wakeUp_;
    PrintInput key_{wakeUp_};
    std::unique_ptr<CaptureCommandService> service_;
};

TEST(CaptureCommandTest, HandsOnePressToTheRunningProgram) {
    test::PrivateBus bus;
    RunningProgram program(bus.address(), "program");
    ASSERT_TRUE(program.registered());
    program.key().arm();

    const Outcome outcome = RunCaptureCommand(bus.address());

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardError.toStdString(), "");
    EXPECT_EQ(program.captures(), 1);
    // A press and a release: down once, then up.
    EXPECT_TRUE(program.key().printDown());
    EXPECT_FALSE(program.key().printDown());
}

// Without DBUS_SESSION_BUS_ADDRESS, or with one that would only start a process, the user's
// bus socket in XDG_RUNTIME_DIR is the session bus, as for libdbus and systemd's user bus.
struct UserBusCase {
    const char* name;
    const char* givenAddress;
};

class UserBusTest : public testing::TestWithParam<UserBusCase> {};

TEST_P(UserBusTest, FindsTheUserBus) {
    const QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    test::PrivateBus bus(runtime.filePath(QStringLiteral("bus")).toStdString());
    RunningProgram program(bus.address(), "program");
    ASSERT_TRUE(program.registered());
    QProcessEnvironment environment;
    environment.insert("XDG_RUNTIME_DIR", runtime.path());

    const Outcome outcome = RunCaptureCommand(GetParam().givenAddress, environment);

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardError.toStdString(), "");
    EXPECT_EQ(program.captures(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserBusTest,
    testing::Values(UserBusCase{"WithoutAnAddress", ""},
                    UserBusCase{"BehindAutolaunch", "autolaunch:"},
                    UserBusCase{"BehindAListWithAutolaunch", "unix:path=/nonexistent;autolaunch:"},
                    UserBusCase{"BehindAProgramToRun", "unixexec:path=/bin/true"}),
    [](const testing::TestParamInfo<UserBusCase>& row) { return std::string(row.param.name); });

TEST(CaptureCommandTest, TakenButIgnoredWhileCaptureIsOff) {
    test::PrivateBus bus;
    RunningProgram program(bus.address(), "program");

    const Outcome outcome = RunCaptureCommand(bus.address());
    program.key().arm();

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(program.captures(), 1);
    EXPECT_FALSE(program.key().printDown());
}

// A program that owns the bus name and never reads what comes to it, as a hung one does.
class SilentOwner {
public:
    explicit SilentOwner(const std::string& busAddress) {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(busAddress.c_str(), &error);
        if (connection_ != nullptr) {
            dbus_connection_set_exit_on_disconnect(connection_, FALSE);
            owner_ = dbus_bus_register(connection_, &error) != 0 &&
                     dbus_bus_request_name(connection_, "io.github.grablet.Grablet",
                                           DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                           &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        }
        dbus_error_free(&error);
    }
    ~SilentOwner() {
        if (connection_ == nullptr) return;
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

    [[nodiscard]] bool owner() const { return owner_; }

private:
    DBusConnection* connection_ = nullptr;
    bool owner_ = false;
};

// Processes whose environment holds `entry`: whatever the command started and left
// running inherited it. Other programs on the machine come and go meanwhile, so a tag
// tells ours, not a comparison of whole process lists.
std::vector<std::string> ProcessesCarrying(const std::string& entry) {
    std::vector<std::string> found;
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(process.path() / "environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        std::size_t start = 0;
        while (start < environment.size()) {
            std::size_t end = environment.find('\0', start);
            if (end == std::string::npos) end = environment.size();
            if (environment.compare(start, end - start, entry) == 0) found.push_back(name);
            start = end + 1;
        }
    }
    return found;
}

// What `grablet --capture` finds in place of a Grablet that takes the press.
enum class Obstacle {
    NoOwner,
    SilentOwner,
    StoppedBus,
    DeadBusAddress,
    NobodyOnTcp,
    NoBusAddress,
    // Addresses for which libdbus starts a process, and no user bus socket to fall back on.
    Autolaunch,
    AutolaunchAfterADeadSocket,
    ProgramToRun
};

struct FailureCase {
    const char* name;
    Obstacle obstacle;
    int exitCode;
    // The whole of standard error, or its beginning where the rest is libdbus's words.
    const char* message;
    bool wholeMessage;
};

inline constexpr char kWouldStart[] =
    "grablet: no session bus to reach Grablet by (DBUS_SESSION_BUS_ADDRESS names none, only how "
    "to start one)\n";

class CaptureFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(CaptureFailureTest, SaysWhyInOneLineAndLeavesNothingRunning) {
    test::PrivateBus bus;
    const QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    std::string address = bus.address();
    QProcessEnvironment environment;
    // Only a tag for what the command leaves behind; the program never reads it.
    const std::string tag =
        "GRABLET_CAPTURE_TEST=" + std::to_string(getpid()) + "-" + GetParam().name;
    environment.insert(QString::fromStdString(tag.substr(0, tag.find('='))),
                       QString::fromStdString(tag.substr(tag.find('=') + 1)));
    std::unique_ptr<SilentOwner> silentOwner;
    std::unique_ptr<test::XvfbServer> display;
    // What a program the address names leaves when it runs.
    const QString ran = directory.filePath(QStringLiteral("ran"));
    switch (GetParam().obstacle) {
        case Obstacle::NoOwner:
            break;
        case Obstacle::SilentOwner:
            silentOwner = std::make_unique<SilentOwner>(bus.address());
            ASSERT_TRUE(silentOwner->owner());
            break;
        case Obstacle::StoppedBus:
            ASSERT_EQ(::kill(bus.daemonPid(), SIGSTOP), 0);
            break;
        case Obstacle::DeadBusAddress:
            address = "unix:path=" + directory.filePath("nobody-listens").toStdString();
            break;
        case Obstacle::NobodyOnTcp:
            address = "tcp:host=127.0.0.1,port=1";
            break;
        case Obstacle::NoBusAddress:
        case Obstacle::Autolaunch:
        case Obstacle::AutolaunchAfterADeadSocket:
        case Obstacle::ProgramToRun: {
            // An X display is what libdbus would autolaunch a bus through.
            display = std::make_unique<test::XvfbServer>(std::vector<std::string>{});
            environment.insert("DISPLAY", QString::fromStdString(display->display()));
            environment.insert("XDG_RUNTIME_DIR", directory.path());
            const std::string program = directory.filePath("program").toStdString();
            std::ofstream(program) << "#!/bin/sh\n: > '" << ran.toStdString() << "'\n";
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
            const std::map<Obstacle, std::string> addresses{
                {Obstacle::NoBusAddress, ""},
                {Obstacle::Autolaunch, "autolaunch:"},
                {Obstacle::AutolaunchAfterADeadSocket,
                 "unix:path=" + directory.filePath("nobody-listens").toStdString() +
                     ";autolaunch:"},
                {Obstacle::ProgramToRun, "unixexec:path=" + program}};
            address = addresses.at(GetParam().obstacle);
            break;
        }
    }

    const Outcome outcome = RunCaptureCommand(address, environment);
    if (GetParam().obstacle == Obstacle::StoppedBus) ::kill(bus.daemonPid(), SIGCONT);

    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    const std::string said = outcome.standardError.toStdString();
    if (GetParam().wholeMessage) {
        EXPECT_EQ(said, GetParam().message);
    } else {
        EXPECT_THAT(said, testing::StartsWith(GetParam().message));
        EXPECT_EQ(outcome.standardError.count(QLatin1Char('\n')), 1) << said;
    }
    EXPECT_THAT(ProcessesCarrying(tag), testing::IsEmpty());
    EXPECT_FALSE(QFile::exists(ran));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptureFailureTest,
    testing::Values(FailureCase{"NoOwner", Obstacle::NoOwner, 1,
                                "grablet: no running Grablet to take the capture\n", true},
                    FailureCase{"SilentOwner", Obstacle::SilentOwner, 4,
                                "grablet: Grablet did not answer within 5 s\n", true},
                    FailureCase{"StoppedBus", Obstacle::StoppedBus, 3,
                                "grablet: the session bus did not answer within 5 s\n", true},
                    FailureCase{"DeadBusAddress", Obstacle::DeadBusAddress, 3,
                                "grablet: cannot use the session bus: ", false},
                    FailureCase{"NobodyOnTcp", Obstacle::NobodyOnTcp, 3,
                                "grablet: cannot use the session bus: ", false},
                    FailureCase{
                        "NoBusAddressWithADisplay", Obstacle::NoBusAddress, 3,
                        "grablet: no session bus to reach Grablet by (DBUS_SESSION_BUS_ADDRESS is "
                        "not set)\n",
                        true},
                    FailureCase{"Autolaunch", Obstacle::Autolaunch, 3, kWouldStart, true},
                    FailureCase{"AutolaunchAfterADeadSocket", Obstacle::AutolaunchAfterADeadSocket,
                                3, kWouldStart, true},
                    FailureCase{"ProgramToRun", Obstacle::ProgramToRun, 3, kWouldStart, true}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST(CaptureCommandTest, ASecondProgramLeavesTheNameToTheFirst) {
    test::PrivateBus bus;
    RunningProgram first(bus.address(), "first");
    RunningProgram second(bus.address(), "second");
    ASSERT_TRUE(first.registered());
    EXPECT_FALSE(second.registered());

    EXPECT_EQ(RunCaptureCommand(bus.address()).exitCode, 0);

    EXPECT_EQ(first.captures(), 1);
    EXPECT_EQ(second.captures(), 0);
}

TEST(CaptureCommandTest, TheSecondProgramTakesOverWhenTheFirstEnds) {
    test::PrivateBus bus;
    auto first = std::make_unique<RunningProgram>(bus.address(), "first");
    RunningProgram second(bus.address(), "second");
    ASSERT_FALSE(second.registered());

    first.reset();

    ASSERT_TRUE(test::WaitUntil([&] { return second.registered(); }));
    EXPECT_EQ(RunCaptureCommand(bus.address()).exitCode, 0);
    EXPECT_EQ(second.captures(), 1);
}

// A key binding's `grablet --capture` costs a bus call, not a Qt start: the dynamic loader
// reports every library it loads, and none of them may be Qt's.
TEST(CaptureCommandTest, HandsOverWithoutLoadingQt) {
    test::PrivateBus bus;
    RunningProgram program(bus.address(), "program");
    QProcessEnvironment loaderReport;
    loaderReport.insert("LD_DEBUG", "libs");

    const Outcome outcome = RunCaptureCommand(bus.address(), loaderReport);

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(program.captures(), 1);
    ASSERT_TRUE(outcome.standardError.contains(QStringLiteral("libdbus-1.so")))
        << "no loader report to check";
    EXPECT_FALSE(outcome.standardError.contains(QStringLiteral("libQt6")))
        << outcome.standardError.toStdString();
}

// The command line answers without the program: no display is given, so starting the
// program would fail with exit 1, and the loader's report names every library loaded.
struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* standardOutputStart;
    const char* standardError;
};

class CommandLineAnswerTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineAnswerTest, AnswersWithoutLoadingQt) {
    const QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QProcessEnvironment environment;
    environment.insert("LD_DEBUG", "libs");
    environment.insert("LD_DEBUG_OUTPUT", directory.filePath("loader"));

    const Outcome outcome = RunProgram(GetParam().arguments, environment);

    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    EXPECT_THAT(outcome.standardOutput.toStdString(),
                testing::StartsWith(GetParam().standardOutputStart));
    EXPECT_EQ(outcome.standardError.toStdString(), GetParam().standardError);
    QString report;
    for (const QString& file : QDir(directory.path()).entryList(QDir::Files)) {
        QFile part(directory.filePath(file));
        ASSERT_TRUE(part.open(QIODevice::ReadOnly));
        report += QString::fromLocal8Bit(part.readAll());
    }
    ASSERT_TRUE(report.contains(QStringLiteral("libdbus-1.so"))) << "no loader report to check";
    EXPECT_FALSE(report.contains(QStringLiteral("libQt6"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("libgrablet-gui"))) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineAnswerTest,
    testing::Values(
        ArgumentsCase{"Help", {QStringLiteral("--help")}, 0, "Usage: grablet ", ""},
        ArgumentsCase{"ShortHelp", {QStringLiteral("-h")}, 0, "Usage: grablet ", ""},
        ArgumentsCase{
            "Version", {QStringLiteral("--version")}, 0, "grablet " GRABLET_VERSION "\n", ""},
        ArgumentsCase{"UnknownOption",
                      {QStringLiteral("--frobnicate")},
                      2,
                      "",
                      "grablet: unknown option '--frobnicate'\n"
                      "Try 'grablet --help' for more information.\n"},
        ArgumentsCase{"QtOptionWithoutItsValue",
                      {QStringLiteral("-style")},
                      2,
                      "",
                      "grablet: option '-style' needs a value\n"
                      "Try 'grablet --help' for more information.\n"},
        ArgumentsCase{"UnknownOptionWithACapture",
                      {QStringLiteral("--capture"), QStringLiteral("--now")},
                      2,
                      "",
                      "grablet: unknown option '--now'\n"
                      "Try 'grablet --help' for more information.\n"}),
    [](const testing::TestParamInfo<ArgumentsCase>& row) { return std::string(row.param.name); });

// The executable itself names no Qt library, so no start of it can load Qt before it
// decides that it is the program.
TEST(CaptureCommandTest, TheExecutableNeedsNoQt) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("-d"), QStringLiteral(GRABLET_PROGRAM)});
    ASSERT_TRUE(test::WaitUntil([&] { return readelf.state() == QProcess::NotRunning; }));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());

    ASSERT_TRUE(dynamic.contains(QStringLiteral("(NEEDED)"))) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains(QStringLiteral("libQt"))) << dynamic.toStdString();
}

// A package that lost its module (or a half-copied build) says so in one line.
TEST(CaptureCommandTest, WithoutItsModuleTheProgramSaysSoAndFails) {
    const QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString copy = directory.filePath(QStringLiteral("grablet"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GRABLET_PROGRAM), copy));
    QProcess program;
    program.start(copy, {});
    ASSERT_TRUE(test::WaitUntil([&] { return program.state() == QProcess::NotRunning; }));

    EXPECT_EQ(program.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("grablet: cannot load its window module: ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("libgrablet-gui.so"))) << error.toStdString();
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
}

// What another client sends (a desktop's launcher, gapplication), and what it gets back.
struct CallCase {
    const char* name;
    QString method;
    QVariantList arguments;
    bool answered;
    int captures;
};

class ApplicationInterfaceTest : public testing::TestWithParam<CallCase> {};

TEST_P(ApplicationInterfaceTest, AnswersTheInterface) {
    test::PrivateBus bus;
    RunningProgram program(bus.address(), "program");
    const QString client = QStringLiteral("client");
    QDBusConnection caller =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()), client);
    QDBusMessage call =
        QDBusMessage::createMethodCall("io.github.grablet.Grablet", "/io/github/grablet/Grablet",
                                       "org.freedesktop.Application", GetParam().method);
    call.setArguments(GetParam().arguments);
    // Asynchronous: the service answers from this very thread.
    QDBusPendingCallWatcher watcher(caller.asyncCall(call));
    ASSERT_TRUE(test::WaitUntil([&] { return watcher.isFinished(); }));

    EXPECT_EQ(!watcher.isError(), GetParam().answered) << watcher.error().message().toStdString();
    EXPECT_EQ(program.captures(), GetParam().captures);
    QDBusConnection::disconnectFromBus(client);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationInterfaceTest,
    testing::Values(
        CallCase{"Capture",
                 "ActivateAction",
                 {QStringLiteral("capture"), QVariantList(), QVariantMap()},
                 true,
                 1},
        CallCase{"UnknownAction",
                 "ActivateAction",
                 {QStringLiteral("quit"), QVariantList(), QVariantMap()},
                 false,
                 0},
        CallCase{"ActivateDoesNothing", "Activate", {QVariantMap()}, true, 0},
        CallCase{
            "OpenDoesNothing", "Open", {QStringList{"file:///tmp/x"}, QVariantMap()}, true, 0}),
    [](const testing::TestParamInfo<CallCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
