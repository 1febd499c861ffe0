#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include "FakeNotifications.h"
#include "platform/dbus/DesktopNotifier.h"
#include "support/bus/BusWait.h"
#include "support/bus/PrivateBus.h"

namespace grablet {
namespace {

TEST(DesktopNotifierTest, ShowsTheNotificationUnderTheProgramsName) {
    test::PrivateBus bus;
    const QString address = QString::fromStdString(bus.address());
    test::FakeNotifications server(address);
    const QString name = QStringLiteral("notifier");
    DesktopNotifier notifier(QDBusConnection::connectToBus(address, name));

    notifier.notify("Grablet", "Bind a key to: grablet --capture");

    ASSERT_TRUE(test::WaitUntil([&] { return !server.shown().isEmpty(); }));
    EXPECT_EQ(server.shown(),
              QStringList{"Grablet|grablet|Grablet|Bind a key to: grablet --capture|-1"});
    QDBusConnection::disconnectFromBus(name);
}

TEST(DesktopNotifierTest, WithoutABusDoesNothing) {
    const QDBusConnection none{QString()};
    DesktopNotifier notifier(none);
    notifier.notify("Grablet", "nobody hears this");
}

}  // namespace
}  // namespace grablet
