#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>

#include "platform/dbus/OwnBusConnection.h"
#include "support/bus/BusWait.h"
#include "support/bus/PrivateBus.h"

namespace grablet {
namespace {

TEST(OwnBusConnectionTest, ConnectsAtFirstUseUnderItsNameUntilDropped) {
    test::PrivateBus bus;
    OwnBusConnection own(QString::fromStdString(bus.address()), QStringLiteral("own-first-use"));
    EXPECT_EQ(own.current(), nullptr) << "nothing is connected before it is asked for";

    QDBusConnection* connection = own.get();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(own.get(), connection);
    EXPECT_EQ(own.current(), connection);
    EXPECT_TRUE(QDBusConnection(QStringLiteral("own-first-use")).isConnected());

    own.drop();
    EXPECT_EQ(own.current(), nullptr);
    EXPECT_FALSE(QDBusConnection(QStringLiteral("own-first-use")).isConnected())
        << "Qt no longer keeps the named connection";
}

TEST(OwnBusConnectionTest, ABusThatWentAwayIsLostAndTheNextOneIsConnected) {
    auto bus = std::make_unique<test::PrivateBus>();
    std::optional<OwnBusConnection> own;
    own.emplace(QString::fromStdString(bus->address()), QStringLiteral("own-lost"));
    ASSERT_NE(own->get(), nullptr);
    EXPECT_FALSE(own->lost());

    bus.reset();
    ASSERT_TRUE(test::WaitUntil([&] { return own->lost(); }));
    EXPECT_EQ(own->current(), nullptr);

    own->drop();
    EXPECT_FALSE(own->lost());
    test::PrivateBus next;
    own.emplace(QString::fromStdString(next.address()), QStringLiteral("own-lost"));
    EXPECT_NE(own->get(), nullptr) << "the name is free again once dropped";
}

TEST(OwnBusConnectionTest, NoBusAtTheAddressGivesNoConnection) {
    OwnBusConnection own(QStringLiteral("unix:path=/nonexistent/grablet-no-bus"),
                         QStringLiteral("own-no-bus"));
    EXPECT_EQ(own.get(), nullptr);
    EXPECT_TRUE(own.lost());
    own.drop();
    EXPECT_FALSE(own.lost());
}

}  // namespace
}  // namespace grablet
