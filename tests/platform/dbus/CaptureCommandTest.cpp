#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>

#include "BusWait.h"
#include "PrivateBus.h"
#include "core/PrintInput.h"
#include "platform/dbus/CaptureCommandService.h"
#include "platform/posix/EventFdWakeUp.h"

namespace grablet {
namespace {

struct Outcome {
    int exitCode = -1;
    QString standardError;
};

// Runs `grablet --capture` against the bus while this process keeps serving it.
Outcome RunCaptureCommand(const std::string& busAddress,
                          const QProcessEnvironment& extra = QProcessEnvironment()) {
    QProcess program;
    QProcessEnvironment environment = extra;
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(busAddress));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(GRABLET_PROGRAM), {QStringLiteral("--capture")});
    Outcome outcome;
    EXPECT_TRUE(test::WaitUntil([&] { return program.state() == QProcess::NotRunning; }));
    outcome.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    outcome.standardError = QString::fromLocal8Bit(program.readAllStandardError());
    return outcome;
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

TEST(CaptureCommandTest, TakenButIgnoredWhileCaptureIsOff) {
    test::PrivateBus bus;
    RunningProgram program(bus.address(), "program");

    const Outcome outcome = RunCaptureCommand(bus.address());
    program.key().arm();

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(program.captures(), 1);
    EXPECT_FALSE(program.key().printDown());
}

TEST(CaptureCommandTest, WithoutARunningProgramSaysSoAndFails) {
    test::PrivateBus bus;

    const Outcome outcome = RunCaptureCommand(bus.address());

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.standardError.toStdString(),
              "grablet: no running Grablet to take the capture\n");
}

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
