#include <gtest/gtest.h>
#include <poll.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "FakeKeyDaemon.h"
#include "FakeShortcutsPortal.h"
#include "core/RebindBackOff.h"
#include "platform/portal/PortalRegistry.h"
#include "platform/portal/PortalShortcut.h"
#include "platform/portal/PortalShortcutKeyState.h"
#include "platform/posix/EventFdWakeUp.h"
#include "support/bus/BusWait.h"
#include "support/bus/PrivateBus.h"
#include "support/bus/SignalProbe.h"

namespace grablet {
namespace {

using Script = test::FakeShortcutsPortal::Script;

// What a case runs against: the portal and key daemon fakes (or none) and the desktop.
struct Desk {
    std::optional<Script> portal;
    std::optional<QStringList> printOwner;
    test::FakeKeyDaemon::Methods methods = test::FakeKeyDaemon::Methods::Both;
    QString desktop = QStringLiteral("KDE");
    // As the session's first program does; a second one binds once the first has gone.
    bool bindAtOnce = true;
    // As the program does on its main connection before Qt speaks to the portal there.
    bool namedFirst = false;
};

// A private bus with the fakes a case asks for and the key state on a connection of its own.
class KeyStateRig {
public:
    explicit KeyStateRig(const Desk& desk) : script_(desk.portal.value_or(Script())) {
        const QString address = QString::fromStdString(bus_.address());
        if (desk.portal) portal_ = std::make_unique<test::FakeShortcutsPortal>(address, script_);
        if (desk.printOwner) {
            daemon_ =
                std::make_unique<test::FakeKeyDaemon>(address, *desk.printOwner, desk.methods);
        }
        client_ = QDBusConnection::connectToBus(address, QStringLiteral("grablet-under-test"));
        if (desk.namedFirst) PortalRegistry::SendFirst(client_);
        key_ = std::make_unique<PortalShortcutKeyState>(input_, client_, desk.desktop);
        QObject::connect(key_.get(), &PortalShortcutKeyState::printBinding,
                         [this](bool bound, const QString& reason, bool noPortal) {
                             ++bindings_;
                             bound_ = bound;
                             reason_ = reason;
                             noPortal_ = noPortal;
                         });
        if (desk.bindAtOnce) key_->bindPrint();
        probe_ = std::make_unique<test::SignalProbe>(
            client_, QStringLiteral("org.freedesktop.portal.Desktop"),
            std::initializer_list<const char*>{"Activated", "Deactivated"});
        anyProbe_ = std::make_unique<test::SignalProbe>(
            client_, QString(), std::initializer_list<const char*>{"Activated"});
    }
    KeyStateRig(const std::optional<Script>& portal, const std::optional<QStringList>& printOwner)
        : KeyStateRig(Desk{portal, printOwner}) {}
    ~KeyStateRig() {
        anyProbe_.reset();
        probe_.reset();
        key_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("grablet-under-test"));
    }
    KeyStateRig(const KeyStateRig&) = delete;
    KeyStateRig& operator=(const KeyStateRig&) = delete;

    // The binding's outcome, once it is known.
    std::optional<bool> binding() {
        if (!test::WaitUntil([this] { return bindings_ > 0; })) return std::nullopt;
        return bound_;
    }
    [[nodiscard]] int bindings() const { return bindings_; }
    [[nodiscard]] const QString& reason() const { return reason_; }
    [[nodiscard]] bool noPortal() const { return noPortal_; }

    // The Print key as the program reads it, and the portal's source of it.
    PrintInput& key() { return input_; }
    PortalShortcutKeyState& shortcut() { return *key_; }
    test::FakeShortcutsPortal& portal() { return *portal_; }
    test::FakeKeyDaemon* daemon() { return daemon_.get(); }
    [[nodiscard]] QString address() const { return QString::fromStdString(bus_.address()); }

    // The portal process ends and another takes its name.
    void restartPortal() {
        portal_.reset();
        portal_ = std::make_unique<test::FakeShortcutsPortal>(address(), script_);
    }

    // Waits until the portal has been asked `method` `times` times in all.
    bool waitForCalls(const QString& method, qsizetype times) {
        return test::WaitUntil([&] { return portal_->calls().count(method) >= times; });
    }

    // Sends a portal signal and waits until the program has it.
    void send(bool press, const QString& id, const QString& session = {}) {
        const int before = probe_->count;
        if (press) {
            portal_->activate(id, session);
        } else {
            portal_->deactivate(id, session);
        }
        ASSERT_TRUE(test::WaitUntil([&] { return probe_->count > before; }));
        deliverToEveryReceiver();
    }

    // Qt D-Bus hands a signal to each of its receivers as a posted event of its own, made on
    // its reading thread one after the other: a probe's may run before the key's has even
    // been posted. A call answered after the signal was read has all of them posted; one
    // more pass of the loop delivers them.
    void deliverToEveryReceiver() {
        client_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        QCoreApplication::processEvents();
    }

    // Another program of the user sends Activated for our session, as if it were the portal.
    void sendForeignActivated() {
        QDBusConnection other =
            QDBusConnection::connectToBus(address(), QStringLiteral("another-program"));
        const int before = anyProbe_->count;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        signal.setArguments({QVariant::fromValue(QDBusObjectPath(portal_->session())),
                             QStringLiteral("capture"), qulonglong{1000}, QVariantMap()});
        other.send(signal);
        EXPECT_TRUE(test::WaitUntil([&] { return anyProbe_->count > before; }));
        deliverToEveryReceiver();
        QDBusConnection::disconnectFromBus(QStringLiteral("another-program"));
    }

private:
    test::PrivateBus bus_;
    Script script_;
    std::unique_ptr<test::FakeShortcutsPortal> portal_;
    std::unique_ptr<test::FakeKeyDaemon> daemon_;
    QDBusConnection client_{QString()};
    EventFdWakeUp wakeUp_;
    PrintInput input_{wakeUp_};
    std::unique_ptr<PortalShortcutKeyState> key_;
    std::unique_ptr<test::SignalProbe> probe_;
    std::unique_ptr<test::SignalProbe> anyProbe_;
    int bindings_ = 0;
    bool bound_ = false;
    QString reason_;
    bool noPortal_ = false;
};

const QStringList kSpectacleHoldsPrint{"org.kde.spectacle.desktop", "_launch", "Spectacle",
                                       "Launch Spectacle"};
const QStringList kGrabletHoldsPrint{"grablet", "capture", "grablet", "Take a screenshot"};

// KDE 5.27: bound at creation; BindShortcuts answers with no key.
Script ListedAtCreation(const QString& trigger) {
    Script script;
    script.listsCapture = true;
    script.listedTrigger = trigger;
    script.boundTrigger = QString();
    return script;
}

struct BindingCase {
    const char* name;
    std::optional<Script> portal;
    std::optional<QStringList> printOwner;
    bool bound;
    QStringList calls;
};

class PrintBindingTest : public testing::TestWithParam<BindingCase> {};

TEST_P(PrintBindingTest, SaysOnceWhetherPrintReachesTheProgram) {
    const BindingCase& row = GetParam();
    KeyStateRig session(row.portal, row.printOwner);

    EXPECT_EQ(session.binding(), std::optional<bool>(row.bound)) << session.reason().toStdString();
    if (row.portal) {
        EXPECT_EQ(session.portal().calls(), row.calls);
    }
    EXPECT_EQ(session.bindings(), 1);
    EXPECT_EQ(session.reason().isEmpty(), row.bound);
    // Only a desktop without the portal is told apart: there the user binds Print in the
    // desktop's own settings; a portal that binds nothing is something to fix.
    EXPECT_EQ(session.noPortal(), !row.portal.has_value());
}

Script WithBinding(uint code, const QString& trigger) {
    Script script;
    script.bindCode = code;
    script.boundTrigger = trigger;
    return script;
}

Script RefusedSession() {
    Script script;
    script.createCode = 2;
    return script;
}

const QStringList kCreateListBind{"CreateSession", "ListShortcuts", "BindShortcuts"};

INSTANTIATE_TEST_SUITE_P(
    Table, PrintBindingTest,
    testing::Values(
        BindingCase{"NoPortal", std::nullopt, std::nullopt, false, {}},
        // KDE 5.27: bound by CreateSession itself; asked again all the same, as Plasma 6 binds
        // only what BindShortcuts gets.
        BindingCase{"BoundWhenTheSessionIsCreated", ListedAtCreation("Print"), std::nullopt, true,
                    kCreateListBind},
        // GNOME 48: bound on request.
        BindingCase{"BoundOnRequest", WithBinding(0, "Print"), std::nullopt, true, kCreateListBind},
        BindingCase{"SessionRefused", RefusedSession(), std::nullopt, false, {"CreateSession"}},
        BindingCase{"BindingCancelled", WithBinding(1, "Print"), std::nullopt, false,
                    kCreateListBind},
        BindingCase{"NoKeyGiven", WithBinding(0, ""), std::nullopt, false, kCreateListBind},
        // The user took the key away in the desktop's settings.
        BindingCase{"ListedWithoutKey", ListedAtCreation(""), std::nullopt, false, kCreateListBind},
        // KDE 5.27 still names Print when another program holds it, and never signals.
        BindingCase{"PrintHeldByAnotherProgram", ListedAtCreation("Print"), kSpectacleHoldsPrint,
                    false, kCreateListBind},
        BindingCase{"PrintHeldByNobody", ListedAtCreation("Print"), QStringList(), false,
                    kCreateListBind},
        BindingCase{"PrintHeldByUs", ListedAtCreation("Print"), kGrabletHoldsPrint, true,
                    kCreateListBind},
        // Another key chosen by the user is theirs to know about.
        BindingCase{"AnotherKeyChosen", ListedAtCreation("Meta+P"), kSpectacleHoldsPrint, true,
                    kCreateListBind}),
    [](const testing::TestParamInfo<BindingCase>& row) { return std::string(row.param.name); });

TEST(PortalShortcutKeyStateTest, AsksForPrintUnderAFixedSessionName) {
    KeyStateRig session(ListedAtCreation("Print"), kGrabletHoldsPrint);
    ASSERT_TRUE(session.binding().has_value());

    const QVariantMap& options = session.portal().createOptions();
    EXPECT_EQ(options.value("session_handle_token").toString(), "grablet");
    QList<PortalShortcut> shortcuts;
    options.value("shortcuts").value<QDBusArgument>() >> shortcuts;
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts[0].id, "capture");
    EXPECT_EQ(shortcuts[0].properties.value("description").toString(), "Take a screenshot");
    EXPECT_EQ(shortcuts[0].properties.value("preferred_trigger").toString(), "Print");
    // Plasma 6.1+ and GNOME 48 bind only what BindShortcuts gets.
    ASSERT_EQ(session.portal().boundShortcuts().size(), 1);
    const PortalShortcut& bound = session.portal().boundShortcuts()[0];
    EXPECT_EQ(bound.id, "capture");
    EXPECT_EQ(bound.properties.value("description").toString(), "Take a screenshot");
    EXPECT_EQ(bound.properties.value("preferred_trigger").toString(), "Print");
}

TEST(PortalShortcutKeyStateTest, OpensNoSessionUntilAskedToBind) {
    Desk desk{ListedAtCreation("Print"), kGrabletHoldsPrint};
    desk.bindAtOnce = false;
    KeyStateRig session(desk);
    // Long enough for a session that had been asked for to be on its way.
    const QDeadlineTimer settled(300);
    while (!settled.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(session.portal().calls().isEmpty())
        << session.portal().calls().join(' ').toStdString();
    EXPECT_EQ(session.bindings(), 0);
    session.shortcut().bindPrint();
    ASSERT_EQ(session.binding(), std::optional<bool>(true));
    session.shortcut().bindPrint();
    EXPECT_EQ(session.portal().calls().count(QStringLiteral("CreateSession")), 1);
}

// Steps: 'a' arm, 'd' disarm, 'A'/'D' the portal activates/deactivates "capture", 'X' it
// activates another shortcut, 'S' it activates "capture" of another session, 'c' one
// `grablet --capture`, 'r' printDown, 'f' whether the event descriptor is readable.
// Trace: 'r' gives '1' or '0'; 'f' gives 'f' (readable), '-' (not) or 'x' (no descriptor).
struct KeyCase {
    const char* name;
    std::string steps;
    std::string trace;
};

class PortalKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(PortalKeyTest, FollowsThePortalAndTheCommand) {
    KeyStateRig session(ListedAtCreation("Print"), std::nullopt);
    ASSERT_EQ(session.binding(), std::optional<bool>(true));
    PrintInput& key = session.key();
    std::string trace;
    for (const char step : GetParam().steps) {
        switch (step) {
            case 'a':
                key.arm();
                break;
            case 'd':
                key.disarm();
                break;
            case 'A':
                session.send(true, "capture");
                break;
            case 'D':
                session.send(false, "capture");
                break;
            case 'X':
                session.send(true, "other");
                break;
            case 'S':
                session.send(true, "capture", "/org/freedesktop/portal/desktop/session/1_1/x");
                break;
            case 'c':
                key.commandCame(std::chrono::steady_clock::now());
                break;
            case 'r':
                trace += key.printDown() ? '1' : '0';
                break;
            case 'f': {
                if (key.eventFd() < 0) {
                    EXPECT_EQ(key.source(), KeySource::Lost);
                    trace += 'x';
                    break;
                }
                EXPECT_EQ(key.source(), KeySource::Events);
                pollfd p{key.eventFd(), POLLIN, 0};
                trace += ::poll(&p, 1, 0) == 1 ? 'f' : '-';
                break;
            }
            default:
                ADD_FAILURE() << "unknown step " << step;
        }
    }
    EXPECT_EQ(trace, GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(Table, PortalKeyTest,
                         testing::Values(KeyCase{"PressAndReleaseWake", "afAfrfDfrf", "-f1-f0-"},
                                         // A tap shorter than a tick.
                                         KeyCase{"TapBetweenReads", "aADfrr", "f10"},
                                         KeyCase{"HeldKeyStaysDown", "aArrDr", "110"},
                                         KeyCase{"DisarmedIgnoresPresses", "fADfrafr", "xx0-0"},
                                         KeyCase{"HeldWhileArmingCountsAsDown", "Aar", "1"},
                                         KeyCase{"DisarmForgetsAnUnreadTap", "aADdar", "0"},
                                         KeyCase{"OtherShortcutIgnored", "aXfr", "-0"},
                                         KeyCase{"OtherSessionIgnored", "aSfr", "-0"},
                                         KeyCase{"CaptureCommandIsATap", "acfrrf", "f10-"},
                                         KeyCase{"CaptureCommandWhileOffIsDropped", "car", "0"}),
                         [](const testing::TestParamInfo<KeyCase>& row) {
                             return std::string(row.param.name);
                         });

// Newer portals give a shortcuts session only to a program with an app id, which it must
// register before any other portal call; older ones lack the registry.
struct RegistryCase {
    const char* name;
    bool registry;
    QStringList calls;
};

class AppIdTest : public testing::TestWithParam<RegistryCase> {};

TEST_P(AppIdTest, RegistersFirstWhereThePortalHasTheRegistry) {
    Script script = ListedAtCreation("Print");
    script.registry = GetParam().registry;
    KeyStateRig session(script, std::nullopt);

    EXPECT_EQ(session.binding(), std::optional<bool>(true)) << session.reason().toStdString();
    EXPECT_EQ(session.portal().calls(), GetParam().calls);
    EXPECT_EQ(session.portal().appId(), GetParam().registry ? "io.github.grablet.Grablet" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppIdTest,
    testing::Values(RegistryCase{"Registry", true, QStringList{"Register"} + kCreateListBind},
                    RegistryCase{"NoRegistry", false, kCreateListBind}),
    [](const testing::TestParamInfo<RegistryCase>& row) { return std::string(row.param.name); });

// What the portal said to our name decides what the user reads when it then refuses the
// session (portals from 1.21 on refuse a program they know by no name).
struct NamingCase {
    const char* name;
    QString refusal;  // the registry's answer to the first Register (empty: yes)
    bool namedFirst;
    bool bound;
    QString reason;
};

class NamingTest : public testing::TestWithParam<NamingCase> {};

TEST_P(NamingTest, SaysWhatTheNameNeeds) {
    const NamingCase& c = GetParam();
    Script script = ListedAtCreation("Print");
    script.registry = true;
    script.registryRefusal = c.refusal;
    script.needsAppId = true;
    Desk desk{script, std::nullopt};
    desk.namedFirst = c.namedFirst;
    KeyStateRig session(desk);

    EXPECT_EQ(session.binding(), std::optional<bool>(c.bound));
    EXPECT_EQ(session.reason(), c.reason);
}

const QString kInstall = QStringLiteral(
    ": install the desktop file io.github.grablet.Grablet.desktop (the package puts it in "
    "/usr/share/applications; a copy in ~/.local/share/applications serves too), then start "
    "Grablet again");

INSTANTIATE_TEST_SUITE_P(
    Table, NamingTest,
    testing::Values(
        NamingCase{"Registered", {}, false, true, {}},
        // Our Register before Qt's calls took; the session's own hears "already".
        NamingCase{"NamedFirstByTheProgram", {}, true, true, {}},
        NamingCase{"NoDesktopFile",
                   QStringLiteral("Could not register app ID: App info not found for "
                                  "'io.github.grablet.Grablet'"),
                   false, false,
                   QStringLiteral("the desktop does not know Grablet by name") + kInstall},
        // Another call came first and left the connection without a name.
        NamingCase{"NamedBeforeUs",
                   QStringLiteral("Could not register app ID: Connection already associated "
                                  "with an application ID"),
                   false, false,
                   QStringLiteral("the desktop took Grablet for a program without a name "
                                  "(Could not register app ID: Connection already associated "
                                  "with an application ID)") +
                       kInstall},
        NamingCase{"Refused", QStringLiteral("Could not register app ID: no"), false, false,
                   QStringLiteral("the desktop refused Grablet's name (Could not register app "
                                  "ID: no)") +
                       kInstall}),
    [](const testing::TestParamInfo<NamingCase>& row) { return std::string(row.param.name); });

// Who holds Print, asked of KDE's shortcut daemon by the method it has.
struct OwnerQueryCase {
    const char* name;
    test::FakeKeyDaemon::Methods methods;
    QStringList asked;
};

class KeyOwnerQueryTest : public testing::TestWithParam<OwnerQueryCase> {};

TEST_P(KeyOwnerQueryTest, FindsWhoHoldsPrint) {
    KeyStateRig session(Desk{ListedAtCreation("Print"), kSpectacleHoldsPrint, GetParam().methods});

    EXPECT_EQ(session.binding(), std::optional<bool>(false));
    EXPECT_EQ(session.reason(), "Print belongs to org.kde.spectacle.desktop");
    ASSERT_NE(session.daemon(), nullptr);
    EXPECT_EQ(session.daemon()->asked(), GetParam().asked);
    if (GetParam().asked.constFirst() == "globalShortcutsByKey" && GetParam().asked.size() == 1) {
        // Print alone, padded to the four keys of a sequence; match type Equal.
        EXPECT_EQ(session.daemon()->askedKeys(), (QList<int>{0x01000009, 0, 0, 0}));
        EXPECT_EQ(session.daemon()->askedMatch(), 0);
    } else {
        EXPECT_EQ(session.daemon()->askedKeys(), QList<int>{0x01000009});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyOwnerQueryTest,
                         testing::Values(OwnerQueryCase{"ByKeyPreferred",
                                                        test::FakeKeyDaemon::Methods::Both,
                                                        {"globalShortcutsByKey"}},
                                         // Newer daemons dropped the deprecated action(int).
                                         OwnerQueryCase{"ByKeyWhereActionIsGone",
                                                        test::FakeKeyDaemon::Methods::ByKeyOnly,
                                                        {"globalShortcutsByKey"}},
                                         OwnerQueryCase{"ActionWhereItIsTheOnlyOne",
                                                        test::FakeKeyDaemon::Methods::ActionOnly,
                                                        {"globalShortcutsByKey", "action"}}),
                         [](const testing::TestParamInfo<OwnerQueryCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(PortalShortcutKeyStateTest, FindsOurOwnBindingByTheDaemonsNewerMethod) {
    KeyStateRig session(Desk{ListedAtCreation("Print"), kGrabletHoldsPrint,
                             test::FakeKeyDaemon::Methods::ByKeyOnly});
    EXPECT_EQ(session.binding(), std::optional<bool>(true)) << session.reason().toStdString();
}

// The key the desktop bound is handed on as it words it. GNOME's portal answers with Print
// whether or not the shell's own screenshot tool keeps it: that is read from GNOME's
// settings (GnomePrintWatch), not judged here.
struct GnomeCase {
    const char* name;
    QString desktop;
    QString trigger;
};

class GnomeTest : public testing::TestWithParam<GnomeCase> {};

TEST_P(GnomeTest, HandsOnTheBoundKey) {
    KeyStateRig session(Desk{WithBinding(0, GetParam().trigger), std::nullopt,
                             test::FakeKeyDaemon::Methods::Both, GetParam().desktop, false});
    QStringList triggers;
    QObject::connect(&session.shortcut(), &PortalShortcutKeyState::boundTo,
                     [&](const QString& trigger) { triggers.append(trigger); });
    session.shortcut().bindPrint();

    EXPECT_EQ(session.binding(), std::optional<bool>(true)) << session.reason().toStdString();
    EXPECT_EQ(triggers, QStringList{GetParam().trigger});
}

INSTANTIATE_TEST_SUITE_P(Table, GnomeTest,
                         testing::Values(GnomeCase{"Gnome", "GNOME", "Press Print"},
                                         GnomeCase{"UbuntuGnome", "ubuntu:GNOME", "Press Print"},
                                         GnomeCase{"AnotherKeyChosen", "GNOME", "Press Super+S"},
                                         GnomeCase{"NotGnome", "sway", "Print"}),
                         [](const testing::TestParamInfo<GnomeCase>& row) {
                             return std::string(row.param.name);
                         });

// A held key whose session ends without a Deactivated must not stay down (a file a second
// for ever), and Print must come back through a new session.
struct LossCase {
    const char* name;
    void (*end)(KeyStateRig&);
    // BindShortcuts calls the portal has seen once the program has bound again.
    qsizetype binds;
};

class SessionLossTest : public testing::TestWithParam<LossCase> {};

TEST_P(SessionLossTest, ReleasesTheKeyAndBindsAgain) {
    Script script = ListedAtCreation("Print");
    script.registry = true;
    KeyStateRig session(script, std::nullopt);
    ASSERT_EQ(session.binding(), std::optional<bool>(true));
    PrintInput& key = session.key();
    key.arm();
    session.send(true, "capture");
    EXPECT_TRUE(key.printDown());

    GetParam().end(session);
    ASSERT_TRUE(session.waitForCalls("BindShortcuts", GetParam().binds));

    EXPECT_FALSE(key.printDown()) << "the key stayed down";
    // A new portal process learns the app id first, too.
    EXPECT_EQ(session.portal().calls().constFirst(), "Register");
    session.send(true, "capture");
    EXPECT_TRUE(key.printDown());
    session.send(false, "capture");
    EXPECT_FALSE(key.printDown());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionLossTest,
    testing::Values(LossCase{"ClosedByThePortal",
                             [](KeyStateRig& rig) { rig.portal().closeSession(); }, 2},
                    LossCase{"PortalRestarted", [](KeyStateRig& rig) { rig.restartPortal(); }, 1}),
    [](const testing::TestParamInfo<LossCase>& row) { return std::string(row.param.name); });

// A desktop that keeps ending the session, with no press in between, is asked again ever
// more slowly but never given up on: Print comes back once it stops.
struct RepeatedLossCase {
    const char* name;
    // Ends the session the `round`th time (from 0) and waits until it is bound again.
    void (*loseAndWaitForBinding)(KeyStateRig&, int round);
};

class RepeatedLossTest : public testing::TestWithParam<RepeatedLossCase> {};

TEST_P(RepeatedLossTest, NeverStopsBindingAgain) {
    KeyStateRig session(ListedAtCreation("Print"), std::nullopt);
    ASSERT_EQ(session.binding(), std::optional<bool>(true));
    // Past the losses answered at once, into the pauses.
    constexpr int kLosses = RebindBackOff::kAtOnce + 2;
    for (int round = 0; round < kLosses; ++round) {
        GetParam().loseAndWaitForBinding(session, round);
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(session.binding(), std::optional<bool>(true)) << session.reason().toStdString();
    session.key().arm();
    session.send(true, "capture");
    EXPECT_TRUE(session.key().printDown());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RepeatedLossTest,
    testing::Values(RepeatedLossCase{"ClosedByThePortal",
                                     [](KeyStateRig& rig, int round) {
                                         rig.portal().closeSession();
                                         // One binding at the start, one after each loss.
                                         ASSERT_TRUE(rig.waitForCalls("BindShortcuts", round + 2))
                                             << "not bound again after loss " << round + 1;
                                     }},
                    RepeatedLossCase{"PortalRestarted",
                                     [](KeyStateRig& rig, int round) {
                                         rig.restartPortal();
                                         ASSERT_TRUE(rig.waitForCalls("BindShortcuts", 1))
                                             << "not bound again after restart " << round + 1;
                                     }}),
    [](const testing::TestParamInfo<RepeatedLossCase>& row) {
        return std::string(row.param.name);
    });

TEST(PortalShortcutKeyStateTest, IgnoresActivatedFromAnotherProgram) {
    KeyStateRig session(ListedAtCreation("Print"), std::nullopt);
    ASSERT_EQ(session.binding(), std::optional<bool>(true));
    session.key().arm();

    session.sendForeignActivated();

    EXPECT_FALSE(session.key().printDown());
}

}  // namespace
}  // namespace grablet
