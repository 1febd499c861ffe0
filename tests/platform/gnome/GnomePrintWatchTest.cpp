#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "FakeShortcutsPortal.h"
#include "ShellKeybindings.h"
#include "core/PrintInput.h"
#include "platform/gnome/GnomePrintWatch.h"
#include "platform/portal/PortalShortcutKeyState.h"
#include "platform/posix/EventFdWakeUp.h"
#include "support/bus/BusWait.h"
#include "support/bus/PrivateBus.h"

namespace grablet {
namespace {

// GNOME 48+ as the shortcuts portal shows it: BindShortcuts answers with Print, worded for
// the user, whoever really has the key.
test::FakeShortcutsPortal::Script GnomePortal() {
    test::FakeShortcutsPortal::Script script;
    script.boundTrigger = QStringLiteral("Press Print");
    script.registry = true;
    return script;
}

// One round trip on the bus and a pass of the loop: whatever was on its way, D-Bus or GLib,
// has been delivered.
void Settle(const QDBusConnection& client) {
    client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class GnomeRig {
public:
    explicit GnomeRig(const std::vector<std::string>& screenshotBinding)
        : portal_(QString::fromStdString(bus_.address()), GnomePortal()) {
        test::UseSettingsInMemory();
        test::SetScreenshotBinding(screenshotBinding);
        client_ = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()),
                                                QStringLiteral("grablet-under-test"));
        key_ = std::make_unique<PortalShortcutKeyState>(input_, client_, QStringLiteral("GNOME"));
        watch_ = std::make_unique<GnomePrintWatch>(*key_);
        QObject::connect(watch_.get(), &GnomePrintWatch::keptByDesktop, [this] { ++told_; });
        key_->bindPrint();
    }
    ~GnomeRig() {
        watch_.reset();
        key_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("grablet-under-test"));
    }
    GnomeRig(const GnomeRig&) = delete;
    GnomeRig& operator=(const GnomeRig&) = delete;

    bool waitForCalls(const QString& method, qsizetype times) {
        return test::WaitUntil([&] { return portal_.calls().count(method) >= times; });
    }

    test::PrivateBus bus_;
    test::FakeShortcutsPortal portal_;
    QDBusConnection client_{QString()};
    EventFdWakeUp wakeUp_;
    PrintInput input_{wakeUp_};
    std::unique_ptr<PortalShortcutKeyState> key_;
    std::unique_ptr<GnomePrintWatch> watch_;
    int told_ = 0;
};

TEST(GnomePrintWatchTest, TellsOnceAndBindsInANewSessionWhenPrintIsFreed) {
    GnomeRig rig({"Print"});
    ASSERT_TRUE(rig.watch_->watching());
    ASSERT_TRUE(rig.waitForCalls("BindShortcuts", 1));
    ASSERT_TRUE(test::WaitUntil([&] { return rig.told_ > 0; }));

    test::SetScreenshotBinding({});
    ASSERT_TRUE(rig.waitForCalls("CreateSession", 2)) << "no new session once Print was freed";
    ASSERT_TRUE(rig.waitForCalls("BindShortcuts", 2));
    Settle(rig.client_);

    rig.input_.arm();
    rig.portal_.activate(QStringLiteral("capture"));
    EXPECT_TRUE(test::WaitUntil([&] {
        Settle(rig.client_);
        return rig.input_.printDown();
    }));
    EXPECT_EQ(rig.told_, 1);
    // The program registers once with this portal; the new session needs no second call.
    EXPECT_EQ(rig.portal_.calls().count("Register"), 1);
}

TEST(GnomePrintWatchTest, SaysNothingWherePrintIsFree) {
    GnomeRig rig({});
    ASSERT_TRUE(rig.waitForCalls("BindShortcuts", 1));
    Settle(rig.client_);

    test::SetScreenshotBinding({"<Shift>Print"});
    Settle(rig.client_);
    EXPECT_EQ(rig.told_, 0);
    EXPECT_EQ(rig.portal_.calls().count("CreateSession"), 1);
}

}  // namespace
}  // namespace grablet
